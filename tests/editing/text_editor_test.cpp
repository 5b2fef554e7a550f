// The in-place text editor: key and character sequences as tables of
// (text, caret, anchor), the history, the lyric codes and the clipboard.

#include "editing/pasted_text.h"
#include "editing/text_editor.h"
#include "editing/virtual_keys.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Builds one stored line: the mark, the style byte, then the text. A line is therefore two bytes
// longer than its text, and place 2 is the one before its first character. The braces make a
// string of these two bytes; round brackets would repeat one of them.
std::string line(int style, const std::string& text)
{
    return std::string{kLineMark, static_cast<char>(style)} + text;
}

// One input: a key with modifiers, or a typed character.
struct Input {
    bool m_bCharacter;
    // A virtual key code or a character code, depending on the flag above.
    int m_nCode;
    unsigned m_nModifiers;
};

Input key(int code, unsigned modifiers = 0)
{
    return {false, code, modifiers};
}
Input shifted(int code)
{
    return key(code, kModShift);
}
Input typed(char c)
{
    // The cast keeps codes from 128 up positive: where char is signed, '\xE9' would otherwise
    // reach OnChar as a negative number instead of 233.
    return {true, static_cast<unsigned char>(c), 0};
}

// A lyric line being edited: line `lineNumber` of `text`, the caret at its
// place `lineCaret` within the line.
CTextEditor lyricEditor(const std::string& text, int lineNumber, int lineCaret)
{
    CTextEditor editor;
    // The mode, the line and the caret are set before BeginEdit, which works out the caret's place
    // in the whole text from them. The last argument, 0, stands for no modifiers, so the edit
    // starts without a selection.
    editor.m_bLyricMode = true;
    editor.m_nLine = lineNumber;
    editor.m_nLineCaret = lineCaret;
    editor.BeginEdit(0x01000000, 40, text.c_str(), 0);
    return editor;
}

// A clipboard in memory.
class CMemoryClipboard : public ITextClipboard
{
public:
    bool SetText(std::string_view text) override
    {
        m_Text = std::string(text);
        return true;
    }
    std::optional<std::string> GetText() const override { return m_Text; }
    // Empty as an optional means that the clipboard holds no text at all, which is not the same as
    // holding a text of length 0. Tests set it directly to play another program's copy.
    std::optional<std::string> m_Text;
};

} // namespace

TEST(TextEditor, KeySequences)
{
    struct Row {
        const char* name;
        std::string text;
        int line;
        // Counts the line's mark and style too, so 2 is the start of the text and 5 the end of
        // "abc".
        int lineCaret;
        std::vector<Input> inputs;
        std::string expected;
        int caret;  // within the whole text
        int anchor; // -1: none
    };
    const std::string abc = line(13, "abc");
    // The second line starts at 4, so line caret 4 is place 8 of the whole text. In its row the
    // typed x moves the caret to 9 and Home to 6, where Backspace does nothing: it neither eats
    // the style byte nor joins the two lines.
    const std::string twoLines = line(13, "ab") + line(14, "cd");
    const Row rows[] = {
        {"typing goes in at the caret", abc, 0, 3, {typed('x')}, line(13, "axbc"), 4, -1},
        {"an empty line is two long: Backspace deletes nothing", line(13, ""), 0, 2,
         {key(VK_BACK)}, line(13, ""), 2, -1},
        {"Backspace after the first character", abc, 0, 3, {key(VK_BACK)}, line(13, "bc"), 2, -1},
        {"Backspace at the line's start", abc, 0, 2, {key(VK_BACK)}, abc, 2, -1},
        {"Left at the start does nothing", abc, 0, 2, {key(VK_LEFT)}, abc, 2, -1},
        {"Right at the end does nothing", abc, 0, 5, {key(VK_RIGHT)}, abc, 5, -1},
        {"Home and End", abc, 0, 3, {key(VK_END), typed('!'), key(VK_HOME), typed('<')},
         line(13, "<abc!"), 3, -1},
        {"Delete at the caret", abc, 0, 3, {key(VK_DELETE)}, line(13, "ac"), 3, -1},
        {"Delete at the end does nothing", abc, 0, 5, {key(VK_DELETE)}, abc, 5, -1},
        {"Shift+Left starts a selection at the old caret", abc, 0, 5, {shifted(VK_LEFT)}, abc, 4, 5},
        {"Shift+Home selects to the start", abc, 0, 4, {shifted(VK_HOME)}, abc, 2, 4},
        {"typing replaces the selection", abc, 0, 5,
         {shifted(VK_LEFT), shifted(VK_LEFT), typed('Z')}, line(13, "aZ"), 4, -1},
        {"Backspace deletes the selection", abc, 0, 2, {shifted(VK_END), key(VK_BACK)}, line(13, ""),
         2, -1},
        {"Delete deletes the selection toward the caret", abc, 0, 2,
         {shifted(VK_RIGHT), shifted(VK_RIGHT), key(VK_DELETE)}, line(13, "c"), 2, -1},
        {"a plain Left drops the selection", abc, 0, 5, {shifted(VK_LEFT), key(VK_LEFT)}, abc, 3,
         -1},
        {"the second line", twoLines, 1, 4, {typed('x'), key(VK_HOME), key(VK_BACK)},
         line(13, "ab") + line(14, "cdx"), 6, -1},
        {"the caret stays in its line", twoLines, 0, 4, {key(VK_RIGHT), key(VK_RIGHT)}, twoLines, 4,
         -1},
        {"a line that is not there is made", line(13, "a"), 2, 2, {typed('y')},
         line(13, "a") + line(13, "") + line(13, "y"), 8, -1},
        {"characters below 32 are not taken", abc, 0, 3, {typed('\x04'), typed('\n')}, abc, 3, -1},
        {"a Windows-1252 character is", abc, 0, 2, {typed('\xE9')}, line(13, "\xE9"
                                                                              "abc"),
         3, -1},
        {"other keys are not taken", abc, 0, 3, {key(0x70), key(VK_Z)}, abc, 3, -1},
    };
    for (const Row& row : rows) {
        // A new editor for each row, so no selection or history passes from one to the next.
        CTextEditor editor = lyricEditor(row.text, row.line, row.lineCaret);
        for (const Input& input : row.inputs) {
            if (input.m_bCharacter)
                editor.OnChar(input.m_nCode);
            else
                editor.OnKeyDown(input.m_nCode, input.m_nModifiers);
        }
        EXPECT_EQ(editor.m_Text.GetText(), row.expected) << row.name;
        EXPECT_EQ(editor.m_nCaret, row.caret) << row.name;
        EXPECT_EQ(editor.m_nAnchor, row.anchor) << row.name;
    }
}

TEST(TextEditor, TakenAndNotTaken)
{
    CTextEditor editor = lyricEditor(line(13, "a"), 0, 3);
    EXPECT_EQ(editor.OnKeyDown(VK_LEFT, 0), 1);
    // 0 tells the caller that the editor had no use for the key.
    EXPECT_EQ(editor.OnKeyDown(0x70, 0), 0);
    EXPECT_EQ(editor.OnChar('b'), 1);
    // 31 and 256 lie just outside the range of characters taken, 32 to 255.
    EXPECT_EQ(editor.OnChar(31), 0);
    EXPECT_EQ(editor.OnChar(256), 0);
    EXPECT_EQ(editor.OnKeyDown(VK_Z, kModControl), 1);
}

// Text mode edits the whole string as line 0.
TEST(TextEditor, TextObjects)
{
    CTextEditor editor;
    editor.BeginEdit(0, 12, nullptr, 0);
    EXPECT_TRUE(editor.IsEditing());
    // A null text begins as one empty line of style 13, so there is a line for the characters to
    // go into.
    EXPECT_EQ(editor.m_Text.GetText(), line(13, ""));
    editor.OnChar('F');
    editor.OnChar('i');
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "Fi"));
    EXPECT_EQ(editor.LineStart(), 0);
    EXPECT_EQ(editor.LineStart(1), 4);
    EXPECT_EQ(editor.LineLength(), 4);
    EXPECT_EQ(editor.m_nCaret, 4);
}

TEST(TextEditor, UndoAndRedo)
{
    CTextEditor editor = lyricEditor(line(13, ""), 0, 2);
    for (const char c : std::string("abc"))
        editor.OnChar(c);
    editor.OnKeyDown(VK_LEFT, 0);
    editor.OnKeyDown(VK_BACK, 0);
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "ac"));
    // Three characters and one deletion make four steps.
    EXPECT_EQ(editor.UndoCount(), 4) << "moving the caret records nothing";

    editor.OnKeyDown(VK_Z, kModControl);
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "abc"));
    // Undo brings back the caret along with the text: it stood at 4, behind the b, when Backspace
    // was pressed, and had moved to 3 by the deletion.
    EXPECT_EQ(editor.m_nCaret, 4) << "the caret before the step";
    editor.OnKeyDown(VK_Z, kModControl);
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "ab"));
    EXPECT_EQ(editor.RedoCount(), 2);
    editor.OnKeyDown(VK_Z, kModControl | kModShift);
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "abc"));
    EXPECT_EQ(editor.m_nCaret, 5) << "the caret after the step";
    editor.OnKeyDown(VK_Y, kModControl);
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "ac"));
    EXPECT_EQ(editor.m_nAnchor, -1);

    editor.Undo();
    EXPECT_EQ(editor.RedoCount(), 1);
    // The undo above put the caret back at 4, between b and c, so this character goes in there.
    // The undone deletion can no longer be redone, since it belonged to a text that is now
    // different.
    editor.OnChar('!');
    EXPECT_EQ(editor.RedoCount(), 0) << "a new step empties the redo history";
    editor.Redo();
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "ab!c"));
}

// The history holds twenty steps: the twenty-first drops the oldest.
TEST(TextEditor, TheTwentyFirstStepDropsTheOldest)
{
    CTextEditor editor = lyricEditor(line(13, ""), 0, 2);
    // Twenty-one letters, one more than the history holds.
    const std::string letters = "abcdefghijklmnopqrstu";
    for (const char c : letters)
        editor.OnChar(c);
    EXPECT_EQ(editor.UndoCount(), 20);
    // Five calls more than there are steps: those past the end of the history must leave the text
    // alone. The same goes for the redo loop below.
    for (int i = 0; i < 25; ++i)
        editor.Undo();
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "a")) << "the step that typed 'a' is gone";
    EXPECT_EQ(editor.RedoCount(), 20);
    for (int i = 0; i < 25; ++i)
        editor.Redo();
    EXPECT_EQ(editor.m_Text.GetText(), line(13, letters));
    // Redone steps go back onto the undo history, which stays at twenty.
    EXPECT_EQ(editor.UndoCount(), 20);
}

TEST(TextEditor, BeginningAnEdit)
{
    // A continuation line becomes a syllable for the edit, its kind pending.
    CTextEditor editor = lyricEditor(line(13, "la") + line(15 | 0x60, ""), 1, 2);
    EXPECT_EQ(editor.m_bPendingKind, 15);
    EXPECT_EQ(editor.m_Text.GetLineStyle(1), 13) << "bits 5 to 7 dropped";
    // Turning the line into a syllable is part of beginning the edit and can't be undone by the
    // user.
    EXPECT_EQ(editor.UndoCount(), 0);

    // The anchor is kept only with Shift, clamped into the line.
    CTextEditor shifted;
    shifted.m_bLyricMode = true;
    shifted.m_nAnchor = 99;
    shifted.m_nLineCaret = 3;
    shifted.BeginEdit(0, 8, (line(13, "ab") + line(13, "cd")).c_str(), kModShift);
    EXPECT_EQ(shifted.m_nAnchor, 4) << "the line's end";
    EXPECT_EQ(shifted.m_nCaret, 3);
    EXPECT_EQ(shifted.m_dwStavePos, 0u);
    EXPECT_EQ(shifted.m_nObject, 8);
    // The same editor begins again without Shift, so the anchor left from the edit before must go.
    shifted.BeginEdit(0, 8, line(13, "ab").c_str(), 0);
    EXPECT_EQ(shifted.m_nAnchor, -1);

    // The option lives outside the editor and would reach later tests, so it is put back as soon
    // as the edit has begun.
    SetAlignLyricsLeft(true);
    CTextEditor left = lyricEditor(line(14, "x"), 0, 3);
    SetAlignLyricsLeft(false);
    EXPECT_EQ(left.m_Text.GetLineStyle(0), 14 | kStyleAlignLeft);
}

TEST(TextEditor, LyricCodes)
{
    struct Row {
        const char* name;
        std::string text;
        // 0 for no code, 8 for Backspace, or a line style from 11 to 15; 99 stands for a code that
        // isn't known.
        int code;
        // Whether the line belongs to a chord next to the one typed on. The same code treats the
        // two differently: 11 empties the typed chord's line but leaves a neighbour its syllable.
        bool neighbour;
        std::string expected;
        int pendingAfter;
    };
    const std::string syllable = line(13, "la");
    const std::string hyphen = line(14, "la");
    const std::string empty = line(13, "");
    // Beginning an edit on this line turns it into style 13 with 15 pending. With no code
    // BuildText gives style 15 back and the kind stays pending; with code 15 the text is the same,
    // but the pending kind is cleared to 0.
    const std::string extender = line(15, "");
    const Row rows[] = {
        {"no code keeps a syllable", hyphen, 0, false, hyphen, 0},
        {"no code on an empty hyphen line makes a word end", line(14, ""), 0, false, empty, 0},
        {"no code restores a pending extender", extender, 0, false, extender, 15},
        {"an unknown code is no code", extender, 99, true, extender, 15},
        {"Backspace is no code on the chord typed", extender, 8, false, extender, 15},
        {"Backspace on a neighbour ends its word", line(12, ""), 8, true, empty, 12},
        {"Backspace keeps a neighbour's hyphen", hyphen, 8, true, hyphen, 0},
        {"11 empties the line", syllable, 11, false, line(11, ""), 0},
        {"11 on a neighbour keeps its syllable", syllable, 11, true, line(11, "la"), 0},
        {"12 empties the line", syllable, 12, false, line(12, ""), 0},
        {"12 on a neighbour ends a hyphenated word", hyphen, 12, true, syllable, 0},
        {"12 on a pending neighbour empties it", extender, 12, true, line(12, ""), 0},
        {"13 ends a hyphenated word", hyphen, 13, false, syllable, 0},
        {"13 on a neighbour keeps a hyphen", hyphen, 13, true, hyphen, 0},
        {"13 on a neighbour ends an extender", line(11, "x"), 13, true, line(13, "x"), 0},
        {"14 hyphenates", syllable, 14, false, hyphen, 0},
        {"14 on a neighbour makes a word end", line(11, "x"), 14, true, line(13, "x"), 0},
        {"15 empties the line", syllable, 15, false, extender, 0},
        {"15 on a neighbour ends a hyphenated word", hyphen, 15, true, syllable, 0},
        {"15 clears a pending kind", extender, 15, true, extender, 0},
    };
    for (const Row& row : rows) {
        CTextEditor editor = lyricEditor(row.text, 0, 2);
        // The second argument is false, so empty lines are kept and a text comes back even for an
        // empty line. The check that follows must stop the test when there is none, because the
        // result is then dereferenced.
        const std::optional<std::string> built = editor.BuildText(row.code, false, row.neighbour);
        ASSERT_TRUE(built.has_value()) << row.name;
        EXPECT_EQ(*built, row.expected) << row.name;
        EXPECT_EQ(editor.m_bPendingKind, row.pendingAfter) << row.name;
    }
}

TEST(TextEditor, CodesSetTheOptionsAlignment)
{
    CTextEditor editor = lyricEditor(line(13, "la"), 0, 2);
    // The option is switched on after the edit began, so the bit in the result shows that
    // BuildText reads the option itself. It is switched off again before the check.
    SetAlignLyricsLeft(true);
    const std::optional<std::string> built = editor.BuildText(15, false, false);
    SetAlignLyricsLeft(false);
    EXPECT_EQ(built, line(15 | kStyleAlignLeft, ""));
}

TEST(TextEditor, TrimmedTexts)
{
    CTextEditor empty = lyricEditor(line(13, ""), 0, 2);
    // The second argument asks for trimming: empty lines at the end are dropped, and when nothing
    // is left there is no text rather than an empty one.
    EXPECT_EQ(empty.BuildText(0, true, false), std::nullopt) << "nothing to store";
    CTextEditor verses = lyricEditor(line(13, "la") + line(13, "") + line(13, ""), 2, 2);
    EXPECT_EQ(verses.BuildText(0, true, false), line(13, "la"));
    // Typing on goes into a line made again.
    verses.OnChar('x');
    EXPECT_EQ(verses.m_Text.GetText(), line(13, "la") + line(13, "") + line(13, "x"));
}

// Pasted text stands in one line: line breaks become spaces and the bytes of
// line marks and styles are dropped, so no false line appears.
TEST(TextEditor, PastedTextKeepsOneLine)
{
    struct Row {
        const char* clipboard;
        const char* expected;
    };
    // A carriage return with its line feed makes one space, not two, and a tab is dropped without
    // a space. The first literal is split because a hex escape takes in all hex digits that
    // follow, and b is one: unsplit, it would be a single character 0x4B.
    const Row rows[] = {
        {"a\x04"
         "b\r\nc",
         "ab c"},
        {"x\x04", "x"},
        {"\x01\x02\x03", ""},
        {"one\ntwo\rthree\r\n", "one two three "},
        {"tab\there", "tabhere"},
        {"\xE9t\xE9", "\xE9t\xE9"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TextForPasting(row.clipboard), row.expected) << row.clipboard;

    CTextEditor editor = lyricEditor(line(13, "la") + line(14, "li"), 0, 4);
    CMemoryClipboard clipboard;
    clipboard.m_Text = "a\x04"
                       "b\r\nc\x04";
    ASSERT_TRUE(editor.Paste(clipboard));
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "laab c") + line(14, "li"));
    EXPECT_EQ(editor.m_Text.CountLines(), 2);
    // Four bytes of the pasted text remain, "ab c", so the caret goes from 4 to 8, behind them.
    EXPECT_EQ(editor.m_nCaret, 8);
    EXPECT_EQ(editor.m_Text.GetLineStyle(1), 14);
    // One undo takes the whole paste back, not a character at a time.
    editor.Undo();
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "la") + line(14, "li"));
}

TEST(TextEditor, CutCopyAndPaste)
{
    CMemoryClipboard clipboard;
    CTextEditor editor = lyricEditor(line(13, "word"), 0, 2);
    EXPECT_FALSE(editor.HasSelection());
    // Copying succeeds even without a selection and replaces what the clipboard held by a text of
    // length 0.
    ASSERT_TRUE(editor.CopyToClipboard(clipboard));
    EXPECT_EQ(clipboard.m_Text, "") << "no selection copies nothing";
    editor.OnKeyDown(VK_RIGHT, kModShift);
    editor.OnKeyDown(VK_RIGHT, kModShift);
    ASSERT_TRUE(editor.Cut(clipboard));
    EXPECT_EQ(clipboard.m_Text, "wo");
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "rd"));
    editor.OnKeyDown(VK_END, 0);
    ASSERT_TRUE(editor.Paste(clipboard));
    EXPECT_EQ(editor.m_Text.GetText(), line(13, "rdwo"));
    EXPECT_TRUE(editor.CanPaste(clipboard));
    // Now the clipboard holds no text, which is what makes both calls below answer false.
    clipboard.m_Text.reset();
    EXPECT_FALSE(editor.CanPaste(clipboard));
    EXPECT_FALSE(editor.Paste(clipboard));
}

// Stored texts come from files and the clipboard: whatever their bytes (a
// trailing mark, marks without styles, more than eight lines), no sequence of
// keys, characters, pastes, lyric codes and undo steps takes the caret out of
// the text or makes the editor read outside it.
TEST(TextEditor, AnyTextAndAnyKeysKeepTheCaretInTheText)
{
    // The fixed seed repeats the same trials from run to run, so a trial number in a failure can
    // be found again.
    std::mt19937 random(1234);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int keys[] = {VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_Z, VK_Y, 0x41};
    CMemoryClipboard clipboard;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string stored;
        // Up to 39 bytes, about a third of them line marks, so marks in a row, at the end and
        // without a style come up often.
        for (int n = pick(40); n > 0; --n)
            stored += static_cast<char>(pick(3) == 0 ? kLineMark : pick(256));
        // The text is handed over as a C string, which would end at the first zero byte.
        stored.erase(std::remove(stored.begin(), stored.end(), '\0'), stored.end());
        CTextEditor editor;
        editor.m_bLyricMode = pick(2) == 0;
        // Line, caret and anchor may be negative or past the text, from -2 to 9 for the caret and
        // -5 to 24 for the anchor, so BeginEdit has to bring them into range. Shift, given half
        // the time, makes it keep the anchor.
        editor.m_nLine = pick(10);
        editor.m_nLineCaret = pick(12) - 2;
        editor.m_nAnchor = pick(30) - 5;
        editor.BeginEdit(0, 20, stored.c_str(), pick(2) == 0 ? kModShift : 0);
        for (int step = 0; step < 60; ++step) {
            switch (pick(6)) {
            case 0:
                // The 9 must match the number of keys in the table above. Redo is reached through
                // these keys too, as no case calls it directly.
                editor.OnKeyDown(keys[pick(9)], static_cast<unsigned>(pick(4)));
                break;
            case 1:
                // Codes run from 0 to 299, so some are below 32 and some above 255.
                editor.OnChar(pick(300));
                break;
            case 2:
                // A random byte, then a mark and a line break, which pasting must not let in as a
                // new line.
                clipboard.m_Text = std::string(1, static_cast<char>(pick(256))) + "\x04\r\n";
                editor.Paste(clipboard);
                break;
            case 3:
                // The text built is not looked at. The call is here for what it does to the
                // editor, which goes on being used after it.
                editor.BuildText(pick(17), pick(2) == 0, pick(2) == 0);
                break;
            case 4:
                editor.Cut(clipboard);
                break;
            default:
                editor.Undo();
                break;
            }
            // The size is taken again after each step because most steps can change the text. A
            // caret equal to the size is allowed: it stands behind the last byte.
            const int size = static_cast<int>(editor.m_Text.GetText().size());
            ASSERT_GE(editor.m_nCaret, 0) << "trial " << trial;
            ASSERT_LE(editor.m_nCaret, size) << "trial " << trial;
        }
    }
}
