#include "formatted_text.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// Shared by all texts; a change reaches later default styles, while style bytes already stored
// stay as they are.
bool g_bAlignLyricsLeft = false;

// Drops the align bit, so that 13 and 29 compare as the same kind.
std::uint8_t kindOf(std::uint8_t style)
{
    return style & 0x0F;
}

} // namespace

void SetAlignLyricsLeft(bool alignLeft)
{
    g_bAlignLyricsLeft = alignLeft;
}

std::uint8_t DefaultLineStyle()
{
    return g_bAlignLyricsLeft ? kKindWordEnd | kStyleAlignLeft : kKindWordEnd;
}

CFormattedText::CFormattedText()
{
    SetText(nullptr);
}

CFormattedText::CFormattedText(const char* text)
{
    SetText(text);
}

int CFormattedText::SetText(const char* text)
{
    m_strText.clear();
    if (text == nullptr) {
        m_strText = {kLineMark, static_cast<char>(DefaultLineStyle())};
        return 1;
    }
    if (text[0] < 1 || text[0] > 3) {
        m_strText = text;
        return 1;
    }
    // The older form: each byte 1, 2 or 3 starts a line of kind 13, 14 or 15.
    for (const char* c = text; *c != 0; ++c) {
        // The bytes 1 l a 2 l e become 4 13 l a 4 14 l e.
        if (*c >= 1 && *c <= 3) {
            m_strText += kLineMark;
            m_strText += static_cast<char>(kKindWordEnd + (*c - 1));
        } else {
            m_strText += *c;
        }
    }
    return 1;
}

bool CFormattedText::hasMarkAt(int position) const
{
    return position >= 0 && position < static_cast<int>(m_strText.size()) &&
           m_strText[position] == kLineMark;
}

int CFormattedText::FindNextMark(int& style, int& position) const
{
    const int size = static_cast<int>(m_strText.size());
    for (int at = position < 1 ? 0 : position; at < size; ++at) {
        if (m_strText[at] != kLineMark)
            continue;
        style = at + 1 < size ? static_cast<std::uint8_t>(m_strText[at + 1]) : 0;
        // Stepping over the style byte keeps a style of value 4 from being read as a mark. The
        // position may end up beyond the string, which ends the next search at once.
        position = at + 2;
        return at;
    }
    return -1;
}

int CFormattedText::lineCount() const
{
    if (m_strText.empty())
        return 0;
    int count = 1;
    int style = 0;
    for (int position = 2; FindNextMark(style, position) >= 0;)
        ++count;
    return count;
}

int CFormattedText::GetLineStart(int n) const
{
    if (n < 1)
        return 0;
    int style = 0;
    int position = 2;
    for (int found = 0; found < n; ++found) {
        const int mark = FindNextMark(style, position);
        if (mark < 0)
            return static_cast<int>(m_strText.size());
        if (found + 1 == n)
            return mark;
    }
    return static_cast<int>(m_strText.size());
}

int CFormattedText::GetLineLength(int n) const
{
    if (n < 0)
        return 0;
    if (n >= lineCount())
        return 2;
    return GetLineStart(n + 1) - GetLineStart(n);
}

std::uint8_t CFormattedText::GetStyleAt(int position) const
{
    if (position < 0 || position + 1 >= static_cast<int>(m_strText.size()))
        throw std::invalid_argument("no line mark at this position");
    return static_cast<std::uint8_t>(m_strText[position + 1]);
}

int CFormattedText::SetStyleAt(int position, std::uint8_t style)
{
    if (position < 0)
        return 0;
    // Writing past the end fills the gap with zero bytes; inside the string the two bytes are
    // overwritten, not inserted.
    if (position + 2 > static_cast<int>(m_strText.size()))
        m_strText.resize(position + 2);
    m_strText[position] = kLineMark;
    m_strText[position + 1] = static_cast<char>(style);
    return position + 2;
}

std::uint8_t CFormattedText::GetLineStyle(int n) const
{
    if (n < 0 || n >= kMaxTextLines || n >= lineCount())
        return DefaultLineStyle();
    const int start = GetLineStart(n);
    if (!hasMarkAt(start) || start + 1 >= static_cast<int>(m_strText.size()))
        return DefaultLineStyle();
    return GetStyleAt(start);
}

std::string CFormattedText::GetLine(int n) const
{
    if (n < 0 || n >= lineCount())
        return {};
    const int start = GetLineStart(n);
    const int length = GetLineLength(n);
    const int skip = hasMarkAt(start) ? 2 : 0;
    if (length <= skip)
        return {};
    return m_strText.substr(start + skip, length - skip);
}

bool CFormattedText::isOneEmptyWordEnd() const
{
    return m_strText.size() == 2 && hasMarkAt(0) &&
           kindOf(static_cast<std::uint8_t>(m_strText[1])) == kKindWordEnd;
}

int CFormattedText::CountLines() const
{
    if (m_strText.size() < 2 || isOneEmptyWordEnd())
        return 0;
    return std::min(lineCount(), kMaxTextLines);
}

int CFormattedText::SetLine(int n, const char* text, int style)
{
    if (n < 0 || n >= kMaxTextLines)
        return 0;
    const char styleByte = static_cast<char>(style < 0 ? DefaultLineStyle() : style);
    std::string line;
    // With null text the replacement stays empty, so the replace below deletes the line, mark
    // included.
    if (text != nullptr) {
        line = {kLineMark, styleByte};
        line += text;
    }
    const int count = lineCount();
    if (n < count) {
        m_strText.replace(GetLineStart(n), GetLineLength(n), line);
        return 1;
    }
    for (int missing = count; missing < n; ++missing)
        m_strText += {kLineMark, static_cast<char>(DefaultLineStyle())};
    m_strText += line;
    return 1;
}

int CFormattedText::SetLineStyle(int n, std::uint8_t style)
{
    const std::string text = GetLine(n);
    return SetLine(n, text.c_str(), style);
}

void CFormattedText::TrimEmptyLines()
{
    // Runs from the end, so erasing to the end of the string removes just line n; the first line
    // with text or another kind stops it.
    for (int n = lineCount() - 1; n >= 1; --n) {
        if (GetLineLength(n) != 2 || kindOf(GetLineStyle(n)) != kKindWordEnd)
            break;
        m_strText.erase(GetLineStart(n));
    }
    if (m_strText.empty())
        SetText(nullptr);
}

int CFormattedText::AppendLine(const char* text, int style)
{
    TrimEmptyLines();
    if (isOneEmptyWordEnd()) {
        // Null becomes an empty string, since SetLine would take null as a removal.
        SetLine(0, text != nullptr ? text : "", style);
        return 0;
    }
    const int count = lineCount();
    if (count >= kMaxTextLines)
        return -1;
    SetLine(count, text != nullptr ? text : "", style);
    return count;
}

int CFormattedText::RemoveLine(int n)
{
    TrimEmptyLines();
    if (n < 0 || n >= lineCount())
        return 0;
    m_strText.erase(GetLineStart(n), GetLineLength(n));
    // The removal can leave empty lines at the end or an empty string; trimming again restores at
    // least one line.
    TrimEmptyLines();
    return 1;
}

int CFormattedText::InsertLine(int n, bool allowDrop, int style)
{
    TrimEmptyLines();
    if (n < 0 || n >= kMaxTextLines)
        return 0;
    if (lineCount() >= kMaxTextLines) {
        if (!allowDrop)
            return 0;
        m_strText.erase(GetLineStart(kMaxTextLines - 1), GetLineLength(kMaxTextLines - 1));
    }
    for (int missing = lineCount(); missing < n; ++missing)
        m_strText += {kLineMark, static_cast<char>(DefaultLineStyle())};
    const char styleByte = static_cast<char>(style < 0 ? DefaultLineStyle() : style);
    m_strText.insert(static_cast<std::size_t>(GetLineStart(n)), {kLineMark, styleByte});
    return 1;
}

std::string CFormattedText::ToPlainText() const
{
    std::string plain;
    const int count = CountLines();
    for (int n = 0; n < count; ++n) {
        std::string piece;
        switch (kindOf(GetLineStyle(n))) {
        case kKindWordEnd:
            piece = GetLine(n) + ' ';
            break;
        case kKindHyphen:
            piece = GetLine(n);
            break;
        case kKindExtender:
        case kKindInsideWord:
            piece = "_";
            break;
        default:
            piece = GetLine(n);
            break;
        }
        // Tests the text, not the line number, so no separator is written while the pieces so far
        // were empty. A hyphen line la and a word end le give la, the separator, le and a space.
        if (!plain.empty())
            plain += kPlainLineSeparator;
        plain += piece;
    }
    return plain;
}
