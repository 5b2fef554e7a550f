/*
 * Splits a stored lyric into views of its verse lines. The views point into the caller's text,
 * which must outlive the object, or into the converted copy held by the object itself.
 */
#include "lyric_runs.h"

#include "store/formatted_text.h"

#include <cstring>

CLyricRuns::CLyricRuns(const char* lyric)
{
    if (lyric == nullptr)
        return;
    const std::string_view text(lyric);
    if (!text.empty() && text[0] != kLineMark) {
        // The older form, or characters before any mark: as the formatted
        // text reads them.
        m_strConverted = CFormattedText(lyric).GetText();
        // The copy has to be a member, because the runs keep pointing into it after the
        // constructor ends.
        parse(m_strConverted);
        return;
    }
    parse(text);
}

void CLyricRuns::parse(std::string_view text)
{
    if (text.size() < 2)
        return;
    if (text.size() == 2 && text[0] == kLineMark &&
        (static_cast<std::uint8_t>(text[1]) & 0x0F) == kKindWordEnd)
        return;
    std::size_t position = 0;
    while (position < text.size() && m_nCount < kMaxRuns) {
        const bool marked = text[position] == kLineMark && position + 1 < text.size();
        const std::uint8_t style = marked ? static_cast<std::uint8_t>(text[position + 1])
                                          : DefaultLineStyle();
        const std::size_t start = position + (marked ? 2 : 1);
        // The search starts past the style byte, so its value cannot be taken for the next mark.
        // The end lies beyond the old position, which guarantees progress; a lone mark at the
        // text's end yields an empty run.
        std::size_t end = text.find(kLineMark, start);
        if (end == std::string_view::npos)
            end = text.size();
        m_aText[m_nCount] = text.substr(std::min(start, text.size()), end - std::min(start, end));
        m_aStyle[m_nCount] = style;
        ++m_nCount;
        position = end;
    }
}
