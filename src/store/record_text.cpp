/*
 * Wraps stored text for conversion and hands out a chord lyric as a plain, zero-terminated malloc
 * copy, which the caller must free.
 */
#include "record_text.h"

#include "chord_lyrics.h"

#include <cstdlib>
#include <cstring>

CRecordText::CRecordText(const char* text) : m_Text(text) {}

CRecordText::~CRecordText() = default;

char* GetChordLyricText(ScoreContext* context, int cursor, int offset, char** out)
{
    const char* lyric = GetChordLyricAt(context, cursor, offset);
    if (lyric == nullptr)
        return nullptr;
    const std::string plain = CRecordText(lyric).ToPlainText();
    if (plain.empty())
        return nullptr;
    auto* buffer = static_cast<char*>(std::malloc(plain.size() + 1));
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, plain.c_str(), plain.size() + 1);
    // Receives the same buffer that is returned, so free it once; on failure it is left untouched.
    if (out != nullptr)
        *out = buffer;
    return buffer;
}
