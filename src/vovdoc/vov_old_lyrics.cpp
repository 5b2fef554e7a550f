#include "vovdoc/vov_old_lyrics.h"

#include "store/chord_cursor.h"
#include "store/record_text.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_host.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr std::uint8_t kCodeMask = 0x0F;

// Offsets of the stave's "vrte" records in stream order; grace chords are
// not part of a lyric line.
std::vector<int> chordOffsets(ScoreContext* context, int cursor)
{
    std::vector<int> offsets;
    auto* block = reinterpret_cast<std::uint8_t*>(GetStaveHeader(context, cursor));
    if (block == nullptr)
        return offsets;
    const StaveHeader* header = StaveHeaderOf(block);
    for (int at = 0; at < header->m_nUsed;) {
        const std::uint8_t* record = StaveStreamOf(block) + at;
        if (RecordSizeOf(record) == 0)
            break;
        if (HasTag(record, "vrte"))
            offsets.push_back(at);
        at += RecordSizeOf(record);
    }
    return offsets;
}

} // namespace

void ConvertOldLyrics(CScore& score, int cursor)
{
    ScoreContext* context = score.GetContext();
    const std::vector<int> chords = chordOffsets(context, cursor);
    if (chords.empty())
        return;
    // Per lyric line, the chord that carried that line last.
    int position[kMaxTextLines];
    for (int& p : position)
        p = chords.front();
    for (std::size_t k = 1; k < chords.size(); ++k) {
        CChordCursor current(&score, cursor, chords[k]);
        const CRecordText c(current.GetLyric());
        const int lines = std::min(c.CountLines(), kMaxTextLines);
        for (int i = 0; i < lines; ++i) {
            CChordCursor previous(&score, cursor, position[i]);
            const char* old = previous.GetLyric();
            CRecordText p(old);
            std::uint8_t style = p.GetLineStyle(i);
            const std::uint8_t before = style & kCodeMask;
            if ((c.GetLineStyle(i) & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindHyphen);
            else if ((style & kCodeMask) == kKindHyphen)
                style = static_cast<std::uint8_t>((style & ~kCodeMask) | kKindWordEnd);
            if ((style & kCodeMask) != before) {
                p.Text().SetLineStyle(i, style);
                const std::string& text = p.Text().GetText();
                if (old != nullptr && std::strlen(old) == text.size()) {
                    // Same length: the entry keeps its place and its style.
                    std::memcpy(const_cast<char*>(old), text.data(), text.size());
                } else {
                    previous.SetLyric(text.c_str());
                    previous.SetLyricAttr(1);
                }
            }
            position[i] = chords[k];
        }
    }
}
