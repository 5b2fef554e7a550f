/*
 * Checks how a formatted text is stored, read and edited as a string of lines, each made of a mark
 * byte, a style byte and its letters. The tests write the expected bytes with the same small
 * helper that builds the input, then compare the whole stored string, so a stray or lost byte
 * shows up. Many cases turn on two rules: a lone empty line in the default style counts as no
 * line, and at most eight lines are counted or added. The left-alignment option is shared by the
 * whole program, so the test that turns it on must turn it off again.
 */
#include "store/formatted_text.h"
#include "store/record_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Two bytes come before the letters, so line(14, "ab") is four bytes long and an empty line is
// two. The offsets and lengths expected below follow from this.
std::string line(char style, const std::string& text)
{
    return std::string{kLineMark, style} + text;
}

} // namespace

TEST(FormattedText, SetTextConvertsTheOlderFormOnly)
{
    struct Row {
        const char* name;
        const char* text;
        std::string expected;
    };
    // The first byte decides the form: 1, 2 and 3 at the start turn into lines of style 13, 14 and
    // 15, while a text that starts with a plain letter is left alone, later low bytes included.
    // The literals are split because a hex escape takes in every hex digit after it, so "\x01"
    // followed directly by "ab" would be read as one number.
    const Row rows[] = {
        {"older form",
         "\x01"
         "ab\x02"
         "cd",
         line(13, "ab") + line(14, "cd")},
        {"extender", "\x03", line(15, "")},
        {"plain letters stay as they are", "ab", "ab"},
        {"an older byte later on stays",
         "a\x02"
         "b",
         "a\x02"
         "b"},
        {"null", nullptr, line(13, "")},
    };
    for (const Row& row : rows) {
        CFormattedText text;
        EXPECT_EQ(text.SetText(row.text), 1) << row.name;
        EXPECT_EQ(text.GetText(), row.expected) << row.name;
    }
}

TEST(FormattedText, LinesAndTheirStyles)
{
    const std::string two = line(14, "ab") + line(15, "");
    CFormattedText text(two.c_str());
    EXPECT_EQ(text.CountLines(), 2);
    EXPECT_EQ(text.GetLineStart(1), 4);
    EXPECT_EQ(text.GetLineLength(0), 4);
    EXPECT_EQ(text.GetLineLength(1), 2);
    // A missing line measures 2, the same as an empty line, and not 0.
    EXPECT_EQ(text.GetLineLength(5), 2) << "a missing line";
    EXPECT_EQ(text.GetLineStyle(1), 15);
    EXPECT_EQ(text.GetLineStyle(7), 13) << "a missing line has the default style";
    EXPECT_EQ(text.GetLine(0), "ab");
    // 6 is the length of the text in bytes. An exception is expected here, unlike the lookup by
    // line above, which falls back to the default style.
    EXPECT_THROW(text.GetStyleAt(6), std::invalid_argument);
    EXPECT_EQ(text.ToPlainText(), std::string("ab") + kPlainLineSeparator + "_");
}

TEST(FormattedText, CountLines)
{
    struct Row {
        const char* name;
        std::string text;
        int lines;
    };
    // An empty line is ignored only when it is the sole line and has the default style, aligned
    // left (29) or not (13). An empty line of style 14 counts, and so does an empty one between
    // two others.
    const Row rows[] = {
        {"one byte", "a", 0},
        {"one empty word-end line", line(13, ""), 0},
        {"one empty word-end line aligned left", line(29, ""), 0},
        {"one empty hyphen line", line(14, ""), 1},
        {"one syllable", line(13, "la"), 1},
        {"three lines", line(13, "a") + line(13, "") + line(14, "b"), 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CFormattedText(row.text.c_str()).CountLines(), row.lines) << row.name;
}

TEST(FormattedText, SetLineReachesAMissingLineThroughEmptyOnes)
{
    CFormattedText text(line(13, "a").c_str());
    EXPECT_EQ(text.SetLine(3, "x", -1), 1);
    EXPECT_EQ(text.GetText(), line(13, "a") + line(13, "") + line(13, "") + line(13, "x"));
    EXPECT_EQ(text.SetLine(8, "y", -1), 0);
    EXPECT_EQ(text.SetLineStyle(0, 14), 1);
    EXPECT_EQ(text.GetLine(0), "a");
    EXPECT_EQ(text.GetLineStyle(0), 14);
    EXPECT_EQ(text.SetLine(3, nullptr, -1), 1);
    text.TrimEmptyLines();
    EXPECT_EQ(text.GetText(), line(14, "a"));
}

TEST(FormattedText, TheLeftAlignmentOptionDecidesTheDefaultStyle)
{
    SetAlignLyricsLeft(true);
    EXPECT_EQ(CFormattedText(nullptr).GetText(), line(29, ""));
    // The option outlives the test. Left on, it would make the default style 29 and break the
    // other tests, which expect 13.
    SetAlignLyricsLeft(false);
    EXPECT_EQ(DefaultLineStyle(), 13);
}

TEST(FormattedText, PlainTextByKind)
{
    struct Row {
        const char* name;
        std::string text;
        std::string plain;
    };
    // The style decides what follows a line's letters: 13 adds a space, 12 and 15 add an
    // underscore, 11 and 14 add nothing. The separator stands only between lines, not after the
    // last.
    const Row rows[] = {
        {"word end", line(13, "la"), "la "},
        {"hyphen", line(14, "la"), "la"},
        {"extender", line(15, ""), "_"},
        {"inside a word", line(12, ""), "_"},
        {"to the row's end", line(11, "oh"), "oh"},
        {"two verses", line(13, "a") + line(13, "b"),
         std::string("a ") + kPlainLineSeparator + "b "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CRecordText(row.text.c_str()).ToPlainText(), row.plain) << row.name;
}

TEST(FormattedText, AppendRemoveAndInsertLines)
{
    struct Row {
        const char* name;
        std::string before;
        std::function<int(CFormattedText&)> edit;
        int result;
        std::string after;
    };
    std::string eight;
    for (char c = 'a'; c < 'a' + 8; ++c)
        eight += line(13, std::string(1, c));
    // Appending gives the index of the new line, or -1 when eight lines are there already;
    // removing and inserting give 1 or 0. Rows that expect -1 or 0 repeat the input as the result,
    // because a refused edit must leave the bytes as they were.
    const Row rows[] = {
        {"append to an empty text makes line 0", line(13, ""),
         [](CFormattedText& t) { return t.AppendLine("la", 14); }, 0, line(14, "la")},
        {"append after the last line", line(13, "a"),
         [](CFormattedText& t) { return t.AppendLine("b", -1); }, 1, line(13, "a") + line(13, "b")},
        {"append trims first", line(14, "a") + line(13, "") + line(13, ""),
         [](CFormattedText& t) { return t.AppendLine("b", 15); }, 1, line(14, "a") + line(15, "b")},
        {"append to eight lines", eight, [](CFormattedText& t) { return t.AppendLine("x", -1); },
         -1, eight},
        {"remove a middle line", line(13, "a") + line(14, "b") + line(13, "c"),
         [](CFormattedText& t) { return t.RemoveLine(1); }, 1, line(13, "a") + line(13, "c")},
        {"remove the last line trims what it leaves", line(13, "a") + line(13, "") + line(13, "c"),
         [](CFormattedText& t) { return t.RemoveLine(2); }, 1, line(13, "a")},
        {"remove the only line", line(14, "a"), [](CFormattedText& t) { return t.RemoveLine(0); },
         1, line(13, "")},
        {"remove a line that is not there", line(13, "a"),
         [](CFormattedText& t) { return t.RemoveLine(3); }, 0, line(13, "a")},
        {"insert before line 0", line(13, "a"),
         [](CFormattedText& t) { return t.InsertLine(0, false, 15); }, 1,
         line(15, "") + line(13, "a")},
        {"insert past the end reaches it through empty lines", line(13, "a"),
         [](CFormattedText& t) { return t.InsertLine(3, false, 14); }, 1,
         line(13, "a") + line(13, "") + line(13, "") + line(14, "")},
        {"insert into eight lines changes nothing", eight,
         [](CFormattedText& t) { return t.InsertLine(2, false, -1); }, 0, eight},
        {"insert into eight lines may drop the last", eight,
         [](CFormattedText& t) { return t.InsertLine(2, true, -1); }, 1,
         eight.substr(0, 6) + line(13, "") + eight.substr(6, 15)},
        {"insert at line 8", line(13, "a"), [](CFormattedText& t) { return t.InsertLine(8, true, -1); },
         0, line(13, "a")},
    };
    for (const Row& row : rows) {
        CFormattedText text(row.before.c_str());
        EXPECT_EQ(row.edit(text), row.result) << row.name;
        EXPECT_EQ(text.GetText(), row.after) << row.name;
    }
}

// A stored text may hold more than eight lines: they are kept, but counted
// and shown as eight.
TEST(FormattedText, LinesPastTheEighthAreKeptButNotCounted)
{
    std::string ten;
    for (char c = 'a'; c < 'a' + 10; ++c)
        ten += line(13, std::string(1, c));
    CFormattedText text(ten.c_str());
    EXPECT_EQ(text.CountLines(), 8);
    // The literal is cut after each separator because the letters b to f are hex digits and would
    // otherwise become part of the escape.
    EXPECT_EQ(text.ToPlainText(), "a \x19"
                                  "b \x19"
                                  "c \x19"
                                  "d \x19"
                                  "e \x19"
                                  "f \x19"
                                  "g \x19"
                                  "h ");
    EXPECT_EQ(text.GetLineStyle(9), DefaultLineStyle());
    // Eight lines are counted, so appending is refused although the string itself holds ten.
    EXPECT_EQ(text.AppendLine("k", -1), -1);
    EXPECT_EQ(text.GetText(), ten) << "the bytes are kept";
}
