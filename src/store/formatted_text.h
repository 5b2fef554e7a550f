#pragma once
// CFormattedText: the form of a lyric or a free text. Up to eight lines, one
// after the other; each line is the byte 4, a style byte and the line's
// characters (single-byte). For a text object only line 0 is used; for a
// chord's lyric line n is verse n + 1.
//
// Style byte: low four bits the line's kind (13 the syllable ends a word, 14
// a hyphen follows, 15 an extender continues, 12 inside a hyphenated word,
// 11 an extender to the end of the staff row); bit 4 aligns the line left.
//
// An older form starts lines with the bytes 1, 2 or 3 (kinds 13, 14, 15);
// SetText converts it when the string starts with such a byte.

#include <cstdint>
#include <string>

inline constexpr char kLineMark = 4;
inline constexpr int kMaxTextLines = 8;
inline constexpr std::uint8_t kKindWordEnd = 13;
inline constexpr std::uint8_t kKindHyphen = 14;
inline constexpr std::uint8_t kKindExtender = 15;
inline constexpr std::uint8_t kKindInsideWord = 12;
inline constexpr std::uint8_t kStyleAlignLeft = 0x10;
// Separates the lines of the plain-text form.
inline constexpr char kPlainLineSeparator = 0x19;

// The option "Align Lyrics to the Left" of the document settings decides the
// default style byte of new lines: 13, or 29 with the option. The settings
// layer sets it; it starts off.
void SetAlignLyricsLeft(bool alignLeft);
std::uint8_t DefaultLineStyle();

class CFormattedText
{
public:
    CFormattedText();
    explicit CFormattedText(const char* text);

    // Makes the text the string, converting the older form; null gives one
    // empty line with the default style. Returns 1.
    int SetText(const char* text);
    const std::string& GetText() const { return m_strText; }

    // The first mark at or after `position` (below 1 counts as 0): its
    // position, with the byte after it as `style` and `position` moved two
    // past it; -1 when there is none.
    int FindNextMark(int& style, int& position) const;
    // 0 for n below 1; else the position of the n-th mark from position 2
    // on; the string length when there are fewer lines.
    int GetLineStart(int n) const;
    // Line n with its mark; the last line runs to the end; 2 for a line that
    // does not exist, 0 for n below 0.
    int GetLineLength(int n) const;
    // The byte after the mark at `position`; throws std::invalid_argument
    // outside the string.
    std::uint8_t GetStyleAt(int position) const;
    // Writes a mark with the style at `position`; the position after it.
    int SetStyleAt(int position, std::uint8_t style);
    // The style of line n when n is below 8 and the line exists, else the
    // default style.
    std::uint8_t GetLineStyle(int n) const;
    // The characters of line n without its mark; empty when there is none.
    std::string GetLine(int n) const;
    // Whether the string holds line n (its mark), empty or not.
    bool HasLine(int n) const { return n >= 0 && n < lineCount(); }
    // 0 for a string shorter than 2 bytes or one empty line of kind 13;
    // otherwise 1 plus the marks from position 2 on, at most 8: a stored text
    // may hold more lines than anyone keeps state for, and its further lines
    // are kept as bytes but not counted.
    int CountLines() const;
    // Replaces line n (mark and characters) by `text` with `style` (negative:
    // the default); null text removes it. A missing line is reached by
    // appending empty default lines. 0 without a change for n above 7.
    int SetLine(int n, const char* text, int style);
    // SetLine with the line's own text.
    int SetLineStyle(int n, std::uint8_t style);
    // Removes every trailing empty line of kind 13 down to line 1; an empty
    // string becomes one empty default line.
    void TrimEmptyLines();
    // Trims, then adds a line with the text and the style (negative: the
    // default) after the last one, or as line 0 when the text is one empty
    // default line. The new line's number; -1 when there are 8 lines already.
    int AppendLine(const char* text, int style);
    // Trims; removes line n when it exists and trims again. 1, or 0 when
    // there is no line n.
    int RemoveLine(int n);
    // Trims, then puts an empty line with the style (negative: the default)
    // before line n, reaching a missing line n through empty default lines.
    // With 8 lines already nothing changes unless `allowDrop`, and then line
    // 7 goes first. 1 when the line was put in, 0 for n outside 0..7 or a
    // full text.
    int InsertLine(int n, bool allowDrop, int style);
    // The lines joined by byte 0x19: a word end is its text and a space, a
    // hyphenated syllable its text, a continuation "_", other kinds the text.
    std::string ToPlainText() const;

private:
    // Number of lines the string holds, empty or not (0 for an empty string).
    int lineCount() const;
    // Exactly one empty line of kind 13: the text counts no lines.
    bool isOneEmptyWordEnd() const;
    bool hasMarkAt(int position) const;

    std::string m_strText;
};
