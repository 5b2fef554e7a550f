// Lyric typing on a row of four chords with two verses: the keys that move
// from chord to chord and verse to verse, Space, "-" and "_", the rests they
// pass by, one step of Undo a syllable, the lyric tool's click that finds the verse
// line under the point, and the end of a text object's typing when its text
// was emptied.

#include "editing/edit_mode.h"
#include "editing/header_drags.h"
#include "editing/virtual_keys.h"
#include "notation_tools/lyric_tool.h"
#include "notation_tools/lyric_typing.h"
#include "notation_tools/text_tool.h"
#include "platform/painter_dc.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/staff_row.h"
#include "store/stave_block.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "view/lyric_layout.h"
#include "view/scaled_font.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_view.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lyric_typing
{
namespace
{

constexpr int kStaveLeft = 100;
constexpr int kStaveTop = 600;
constexpr int kStaveBottom = 680;
// The chords' left edges (stave units) and their boxes' width.
constexpr int kChordX[] = {100, 400, 700, 1000};
constexpr int kChordWidth = 40;
constexpr int kStyleLyric = 1;

// The score view as the typing measures through it.
struct MeasuringView : IScoreView {
    std::unique_ptr<CDC> GetClientDC() override { return CPainterDC::CreateImageDC(200, 200, 96); }
    bool IsMarkingKeyDown() const override { return false; }
};

struct TextLine {
    std::string text;
    int kind = kKindWordEnd;
};
using ChordLyric = std::vector<TextLine>;

// Two verses: "one two three four" and "a b c d".
const std::vector<ChordLyric> kTwoVerses = {
    {{"one"}, {"a"}}, {{"two"}, {"b"}}, {{"three"}, {"c"}}, {{"four"}, {"d"}}};

struct KeyStep {
    int key;
    bool character;
    unsigned modifiers;
};

std::vector<KeyStep> chars(const std::string& text)
{
    std::vector<KeyStep> steps;
    for (const char c : text)
        steps.push_back({static_cast<unsigned char>(c), true, 0});
    return steps;
}

KeyStep key(int virtualKey, unsigned modifiers = 0)
{
    return {virtualKey, false, modifiers};
}

// One stave, the last of its system, with four chords; the one at
// `restAt` (-1: none) is a rest.
class LyricRow
{
public:
    explicit LyricRow(int restAt = -1)
        : score(store.header, store.context), writer(store.context, 0)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {kStaveLeft, kStaveTop, 2100, kStaveBottom};
        for (const int x : kChordX) {
            StemPlan stem;
            if (static_cast<int>(chords.size()) == restAt)
                stem.notes.clear();
            const int chord = writer.Chord(x, {stem});
            reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox.right =
                static_cast<std::int16_t>(x + kChordWidth);
            chords.push_back(chord);
        }
        score.Interaction().AttachView(&view);
    }
    ~LyricRow() { score.Interaction().EndGestures(); }

    void SetLyrics(const std::vector<ChordLyric>& lyrics)
    {
        for (std::size_t k = 0; k < lyrics.size() && k < chords.size(); ++k) {
            CFormattedText text;
            for (std::size_t n = 0; n < lyrics[k].size(); ++n)
                text.SetLine(static_cast<int>(n), lyrics[k][n].text.c_str(), lyrics[k][n].kind);
            CChordCursor chord(&score, 0, chords[k]);
            chord.SetLyric(lyrics[k].empty() ? nullptr : text.GetText().c_str());
            chord.SetLyricAttr(kStyleLyric);
        }
    }
    // A chord's verses as the row shows them: "text/kind" joined by "|",
    // trailing empty word ends left out.
    std::string Describe(int k)
    {
        const char* lyric = CChordCursor(&score, 0, chords[k]).GetLyric();
        if (lyric == nullptr)
            return "";
        CFormattedText text(lyric);
        text.TrimEmptyLines();
        std::string out;
        for (int n = 0; n < text.CountLines(); ++n)
            out += (n > 0 ? "|" : "") + text.GetLine(n) + "/" +
                   std::to_string(text.GetLineStyle(n) & 0x0F);
        return out;
    }
    // The syllables the row shows, chord by chord, without their kinds.
    std::vector<std::string> Syllables()
    {
        std::vector<std::string> out;
        for (const int chord : chords) {
            const char* lyric = CChordCursor(&score, 0, chord).GetLyric();
            out.push_back(lyric != nullptr ? CFormattedText(lyric).GetLine(0) : "");
        }
        return out;
    }
    std::vector<std::string> DescribeAll()
    {
        std::vector<std::string> out;
        for (int k = 0; k < static_cast<int>(chords.size()); ++k)
            out.push_back(Describe(k));
        return out;
    }
    void Open(int k, int line) { StartLyricTyping(score, chords[k], line, {}); }
    // A key or character as the view hands it on: the lyric typing first,
    // then the editor, whose change the row takes.
    void Press(const KeyStep& step)
    {
        CTextEditor& editor = Editor();
        if (OnLyricKey(score, step.key, step.character, step.modifiers) != 0)
            return;
        const int taken = step.character ? editor.OnChar(step.key)
                                         : editor.OnKeyDown(step.key, step.modifiers);
        if (taken != 0)
            UpdateLyricLayout(score, 0, editor.m_nObject);
    }
    void Press(const std::vector<KeyStep>& steps)
    {
        for (const KeyStep& step : steps)
            Press(step);
    }
    CTextEditor& Editor() { return score.Interaction().TextEditor(); }
    // The index of the chord being typed; -1 none.
    int Edited()
    {
        for (std::size_t k = 0; k < chords.size(); ++k)
            if (Editor().IsEditing() && Editor().m_nObject == chords[k])
                return static_cast<int>(k);
        return -1;
    }
    std::vector<std::uint8_t> BlockBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        return {block, block + StaveHeaderOf(block)->m_nSize};
    }
    // The page point in the middle of verse `line` under chord k, for a
    // lyric font whose lines are `lineHeight` high.
    SPoint VersePoint(int k, int line, int lineHeight) const
    {
        return {static_cast<std::int16_t>(kStaveLeft + kChordX[k] + kChordWidth / 2),
                static_cast<std::int16_t>(kStaveBottom + 20 + line * lineHeight + lineHeight / 2)};
    }
    // The height of a line of the lyric font, in page units.
    int LineHeight()
    {
        const std::unique_ptr<CDC> dc = view.GetClientDC();
        CFont font;
        EXPECT_TRUE(font.CreateFontIndirect(
            MakeScaledFont(score.m_TextStyles.GetAt(kStyleLyric)->m_Font, store.context, 0, *dc,
                           nullptr)));
        const CSelectObject<CFont> selected(*dc, &font);
        return dc->GetTextExtent(" ").cy;
    }

    TestScore store;
    CScore score;
    StaveWriter writer;
    MeasuringView view;
    RecordingMidiLink midi;
    std::vector<int> chords;
};

} // namespace
} // namespace lyric_typing

using namespace lyric_typing;

TEST(LyricTyping, KeySequencesMoveTheTypingAndMarkTheSyllables)
{
    const CEditModeScope insert(kModeInsert);
    struct Row {
        const char* name;
        std::vector<ChordLyric> lyrics; // empty: kTwoVerses
        int startChord;
        int startLine;
        std::vector<KeyStep> steps;
        std::vector<std::string> texts;
        int chord; // typed on afterwards
        int line;
        int caret = -1; // within the line; -1 not checked
    };
    const std::string one = "one/13|a/13", two = "two/13|b/13", three = "three/13|c/13",
                      four = "four/13|d/13";
    const std::vector<ChordLyric> hyphenated = {
        {{"one"}, {"a"}}, {{"two", kKindHyphen}, {"b"}}, {{"three"}, {"c"}}, {{"four"}, {"d"}}};
    const std::vector<ChordLyric> emptyThird = {
        {{"one"}, {"a"}}, {{"two", kKindHyphen}, {"b"}}, {{""}, {"c"}}, {{"four"}, {"d"}}};
    std::vector<ChordLyric> eightVerses = kTwoVerses;
    eightVerses[0] = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}};
    const Row rows[] = {
        {"hyphen after the last chord's syllable", {}, 3, 0, chars("-"),
         {one, two, three, "four/14|d/13"}, 3, 0},
        {"extender after the last chord's syllable runs to the row's end", {}, 3, 0, chars("_"),
         {one, two, three, "four/11|d/13"}, 3, 0},
        {"extender on an empty syllable drops the hyphen before it", emptyThird, 2, 0, chars("_"),
         {one, two, "/15|c/13", four}, 3, 0},
        {"hyphen on an empty syllable continues the word", emptyThird, 2, 0, chars("-"),
         {one, two, "/12|c/13", four}, 3, 0},
        {"extender after a syllable empties the next chord", {}, 1, 0, chars("_"),
         {one, two, "/15|c/13", four}, 3, 0},
        {"Backspace at the start goes to the previous syllable's end, its hyphen dropped",
         hyphenated, 2, 0, {key(VK_HOME), key(VK_BACK)}, {one, two, three, four}, 1, 0, 5},
        {"Left at the start keeps the hyphen", hyphenated, 2, 0, {key(VK_HOME), key(VK_LEFT)},
         {one, "two/14|b/13", three, four}, 1, 0, 5},
        {"Backspace at the first chord's start stays on it", {}, 0, 0,
         {key(VK_HOME), key(VK_BACK)}, {one, two, three, four}, 0, 0, 5},
        {"Backspace inside a syllable deletes", {}, 2, 0, {key(VK_BACK)},
         {one, two, "thre/13|c/13", four}, 2, 0},
        {"Enter goes a verse down to the first chord", {}, 2, 0, {key(VK_RETURN)},
         {one, two, three, four}, 0, 1},
        {"Enter on verse 8 stays on it", {}, 2, 7, {key(VK_RETURN)}, {one, two, three, four}, 0,
         7},
        {"Shift+Enter adds an empty verse after the current one in every chord", {}, 1, 0,
         {key(VK_RETURN, kModShift)},
         {"one/13|/13|a/13", "two/13|/13|b/13", "three/13|/13|c/13", "four/13|/13|d/13"}, 1, 0},
        {"Shift+Enter on a row of eight verses does nothing", eightVerses, 1, 0,
         {key(VK_RETURN, kModShift)},
         {"1/13|2/13|3/13|4/13|5/13|6/13|7/13|8/13", two, three, four}, 1, 0},
        {"Ctrl+Enter puts an empty verse in at the current one", {}, 1, 0,
         {key(VK_RETURN, kModControl)}, {one, "/13|two/13|b/13", three, four}, 1, 1},
        {"Ctrl+Delete takes the current verse out", {}, 1, 0, {key(VK_DELETE, kModControl)},
         {one, "b/13", three, four}, 1, 0},
        {"Shift+Backspace takes the verse before out of every chord", {}, 1, 1,
         {key(VK_BACK, kModShift)}, {"a/13", "b/13", "c/13", "d/13"}, 1, 1},
        {"Up on verse 1 stays", {}, 1, 0, {key(VK_UP)}, {one, two, three, four}, 1, 0},
        {"Down on the row's last verse stays", {}, 1, 1, {key(VK_DOWN)}, {one, two, three, four},
         1, 1},
        {"Down goes to the next verse", {}, 1, 0, {key(VK_DOWN)}, {one, two, three, four}, 1, 1},
        {"Space after the last chord commits and stays", {}, 3, 0, chars("s "),
         {one, two, three, "fours/13|d/13"}, 3, 0},
        {"Space goes on to the next chord's start", {}, 1, 0, chars("x y"),
         {one, "twox/13|b/13", "ythree/13|c/13", four}, 2, 0},
        {"Right at the syllable's end goes on to the next chord", {}, 1, 0, {key(VK_RIGHT)},
         {one, two, three, four}, 2, 0, 2},
        {"Tab on the last chord stays on it", {}, 3, 0, {key(VK_TAB)}, {one, two, three, four}, 3,
         0},
        {"Shift+Tab goes back a chord", {}, 2, 0, {key(VK_TAB, kModShift)},
         {one, two, three, four}, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LyricRow r;
        r.SetLyrics(row.lyrics.empty() ? kTwoVerses : row.lyrics);
        r.Open(row.startChord, row.startLine);
        r.Press(row.steps);
        EXPECT_EQ(r.DescribeAll(), row.texts);
        EXPECT_EQ(r.Edited(), row.chord);
        EXPECT_EQ(r.Editor().m_nLine, row.line);
        if (row.caret >= 0) {
            EXPECT_EQ(r.Editor().m_nLineCaret, row.caret);
        }
    }
}

TEST(LyricTyping, CharactersOutsideInsertAndChangeGoToTheText)
{
    const CEditModeScope deleting(kModeDeleteGroup);
    LyricRow r;
    r.SetLyrics(kTwoVerses);
    r.Open(1, 0);
    r.Press(chars("-"));
    EXPECT_EQ(r.Describe(1), "two-/13|b/13");
    EXPECT_EQ(r.Edited(), 1);
}

// One syllable is one step of Undo: each Undo after a typed line takes back
// its last syllable, the last one the state before the typing.
TEST(LyricTyping, EachUndoTakesBackOneSyllable)
{
    const CEditModeScope insert(kModeInsert);
    LyricRow r;
    EnableUndo(r.store.header, 1);
    const std::vector<std::uint8_t> before = r.BlockBytes();
    // A click on the first chord itself: it has no lyric yet.
    ASSERT_EQ(OnLyricTool(r.score, {kStaveLeft + kChordX[0] + 5, kStaveTop + 20,
                                    kStaveLeft + kChordX[0] + 5, kStaveTop + 20}),
              3);
    ASSERT_EQ(r.Edited(), 0);
    r.Press(chars("hel-lo world"));
    r.Press(key(VK_ESCAPE));
    EXPECT_FALSE(r.Editor().IsEditing());
    // The first chord of the row aligns left once the typing ends.
    const std::vector<std::string> typed = {"hel/14", "lo/13", "world/13", ""};
    EXPECT_EQ(r.DescribeAll(), typed);
    EXPECT_EQ(CFormattedText(CChordCursor(&r.score, 0, r.chords[0]).GetLyric()).GetLineStyle(0) &
                  kStyleAlignLeft,
              kStyleAlignLeft);
    EXPECT_EQ(r.midi.m_aRefreshedFrom.size(), 1u) << "the MIDI follows from the stave";
    const std::vector<std::vector<std::string>> undone = {{"hel", "lo", "", ""},
                                                          {"hel", "", "", ""}};
    for (const std::vector<std::string>& left : undone) {
        ASSERT_NE(Undo(r.store.header, nullptr), 0);
        EXPECT_EQ(r.Syllables(), left);
    }
    ASSERT_NE(Undo(r.store.header, nullptr), 0);
    EXPECT_EQ(r.BlockBytes(), before) << "the third step was the first syllable";
    EXPECT_EQ(Undo(r.store.header, nullptr), 0) << "no step for a chord only passed through";
}

// Space, Tab and "-" go on to the next chord that can carry a syllable: a
// rest between is passed by.
TEST(LyricTyping, TheTypingPassesRestsBy)
{
    const CEditModeScope insert(kModeInsert);
    struct Row {
        const char* name;
        std::vector<KeyStep> steps;
        std::vector<std::string> syllables;
        int chord;
    };
    const Row rows[] = {
        {"Space", chars("one two"), {"one", "", "two", ""}, 2},
        {"Tab", {key(VK_TAB)}, {"", "", "", ""}, 2},
        {"a hyphen", chars("wa-ter"), {"wa", "", "ter", ""}, 2},
        {"back over the rest", {key(VK_TAB), key(VK_TAB, kModShift)}, {"", "", "", ""}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LyricRow r(1);
        r.Open(0, 0);
        r.Press(row.steps);
        EXPECT_EQ(r.Syllables(), row.syllables);
        EXPECT_EQ(r.Edited(), row.chord);
    }
}

TEST(LyricTyping, EndingTheTypingSpreadsContinuationsBack)
{
    const CEditModeScope insert(kModeInsert);
    LyricRow r;
    // "la-" on the first chord, nothing under the second, an extender typed
    // on the third.
    r.SetLyrics({{{"la", kKindHyphen}}, {}, {{""}}, {{"x"}}});
    r.Open(2, 0);
    r.Press(chars("_"));
    r.Press(key(VK_ESCAPE));
    EXPECT_EQ(r.DescribeAll(), (std::vector<std::string>{"la/13", "/15", "/15", "x/13"}));
}

TEST(LyricTool, TheClickFindsTheVerseLineAsDrawn)
{
    struct Row {
        const char* name;
        std::uint32_t mode;
        int chord; // -1: between the second and third chords
        int line;
        int dx = 0; // moved from the chord's middle, page units
        int result = 3;
        int edited = -1;
        int editedLine = 0;
    };
    const Row rows[] = {
        {"the second verse", kModeInsert, 1, 1, 0, 3, 1, 1},
        {"the first line lies 20 units under the last staff", kModeChange, 2, 0, 0, 3, 2, 0},
        {"between two chords' lyrics nothing opens", kModeInsert, -1, 0, 0, 3, -1, 0},
        // The fourth chord's verse is aligned left: its box starts 5 units
        // left of the chord's.
        {"a left-aligned line is hit left of its chord", kModeInsert, 3, 0,
         -kChordWidth / 2 - 4, 3, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CEditModeScope mode(row.mode);
        LyricRow r;
        std::vector<ChordLyric> lyrics = kTwoVerses;
        lyrics[3][0].kind = kKindWordEnd | kStyleAlignLeft;
        r.SetLyrics(lyrics);
        const int h = r.LineHeight();
        SPoint at = row.chord >= 0 ? r.VersePoint(row.chord, row.line, h)
                                   : SPoint{static_cast<std::int16_t>(kStaveLeft + 560),
                                            static_cast<std::int16_t>(kStaveBottom + 20 + h / 2)};
        at.x = static_cast<std::int16_t>(at.x + row.dx);
        EXPECT_EQ(OnLyricTool(r.score, {at.x, at.y, at.x, at.y}), row.result);
        EXPECT_EQ(r.Edited(), row.edited);
        if (row.edited >= 0) {
            EXPECT_EQ(r.Editor().m_nLine, row.editedLine);
        }
    }
    // Just above the first line under the last staff nothing is hit.
    const CEditModeScope insert(kModeInsert);
    LyricRow r;
    r.SetLyrics(kTwoVerses);
    const SPoint above{static_cast<std::int16_t>(kStaveLeft + kChordX[2] + kChordWidth / 2),
                       static_cast<std::int16_t>(kStaveBottom + 18)};
    EXPECT_EQ(OnLyricTool(r.score, {above.x, above.y, above.x, above.y}), 3);
    EXPECT_EQ(r.Edited(), -1);
}

// The verses of a system's last staff lie below whatever its row draws under
// the staff, here a dynamic mark reaching 50 units below it, as they are
// drawn and as the lyric tool finds them; the lyric line's drag starts from
// there too.
TEST(LyricTool, TheVersesOfALastStaffLieBelowWhatItsRowDrawsUnderIt)
{
    constexpr int kBelowStaff = 50;
    const CEditModeScope insert(kModeInsert);
    LyricRow r;
    r.SetLyrics(kTwoVerses);
    const int height = kStaveBottom - kStaveTop;
    EXPECT_EQ(LastStaveLyricOffset(r.score, 0), height + 20) << "nothing under the staff";
    r.writer.Record(OT_DYNS, {static_cast<std::int16_t>(kChordX[2]), 10,
                              static_cast<std::int16_t>(kChordX[2] + 60),
                              static_cast<std::int16_t>(height + kBelowStaff)});
    EXPECT_EQ(LastStaveLyricOffset(r.score, 0), height + kBelowStaff + 20);
    EXPECT_EQ(CLyricLineDrag::GetLyricOffset(&r.score, StaffMetricsOf(r.store.context, 0, nullptr)),
              height + kBelowStaff + 20);
    const std::unique_ptr<CDC> dc = r.view.GetClientDC();
    LRect box{};
    ASSERT_TRUE(LyricSyllableRect(r.score, 0, *dc, r.chords[2], 0,
                                  StaffMetricsOf(r.store.context, 0, nullptr), box));
    EXPECT_EQ(box.top, kStaveTop + height + kBelowStaff + 20);
    // Where the first line was, over the mark, no verse opens; below the
    // mark the third chord's does.
    const int h = r.LineHeight();
    const SPoint old = r.VersePoint(2, 0, h);
    EXPECT_EQ(OnLyricTool(r.score, {old.x, old.y, old.x, old.y}), 3);
    EXPECT_EQ(r.Edited(), -1);
    const SPoint below{old.x, static_cast<std::int16_t>(old.y + kBelowStaff)};
    EXPECT_EQ(OnLyricTool(r.score, {below.x, below.y, below.x, below.y}), 3);
    EXPECT_EQ(r.Edited(), 2);
}

TEST(LyricTool, DeleteByGroupTakesTheChordsLyricOut)
{
    const CEditModeScope deleting(kModeDeleteGroup);
    LyricRow r;
    EnableUndo(r.store.header, 1);
    r.SetLyrics({{{"one"}}, {}, {{"three"}}, {{"four"}}});
    const int h = r.LineHeight();
    // No lyric under the second chord: nothing to delete.
    const SPoint onChord{static_cast<std::int16_t>(kStaveLeft + kChordX[1] + 5),
                         static_cast<std::int16_t>(kStaveTop + 20)};
    EXPECT_EQ(OnLyricTool(r.score, {onChord.x, onChord.y, onChord.x, onChord.y}), 0);
    EXPECT_EQ(CanUndo(r.store.header), 0);
    const SPoint verse = r.VersePoint(2, 0, h);
    EXPECT_EQ(OnLyricTool(r.score, {verse.x, verse.y, verse.x, verse.y}), 3);
    EXPECT_EQ(r.DescribeAll(), (std::vector<std::string>{"one/13", "", "", "four/13"}));
    EXPECT_NE(CanUndo(r.store.header), 0);
    EXPECT_EQ(r.midi.m_aRefreshedMeasures.size(), 1u);
}

namespace lyric_typing
{
namespace
{

struct CountingTextServices : ITextToolServices {
    void EndTextEdit() override {}
    void ReloadToolCursor() override {}
};

} // namespace
} // namespace lyric_typing

// An emptied text object never stays. The typing that made it leaves no
// trace; one that was there before goes as a step Undo gives back.
TEST(LyricTyping, AnEmptiedTextObjectIsRemoved)
{
    LyricRow r;
    EnableUndo(r.store.header, 1);
    CountingTextServices services;
    CTextTool tool(r.score, r.score.Interaction(), services);
    const std::vector<std::uint8_t> before = r.BlockBytes();
    {
        const CEditModeScope insert(kModeInsert);
        ASSERT_EQ(tool.ToolText({400, 300, 400, 300}, nullptr), 3);
    }
    ASSERT_TRUE(r.Editor().IsEditing());
    EXPECT_EQ(EndTextEdit(r.score), 1);
    EXPECT_EQ(r.BlockBytes(), before) << "the new text is gone";
    EXPECT_EQ(CanUndo(r.store.header), 0) << "and left nothing to undo";

    // A text that was there: opened, its characters deleted, ended.
    const int text = r.writer.Record(OT_TEXT, {300, -300, 600, -200});
    CFormattedText hi;
    hi.SetLine(0, "Hi", -1);
    CTextCursor(&r.score, 0, text).SetText(hi.GetText().c_str());
    const std::vector<std::uint8_t> withText = r.BlockBytes();
    {
        const CEditModeScope change(kModeChange);
        ASSERT_EQ(tool.ToolText({kStaveLeft + 400, kStaveTop - 250, kStaveLeft + 400,
                                 kStaveTop - 250},
                                nullptr),
                  3);
    }
    ASSERT_TRUE(r.Editor().IsEditing());
    r.Editor().OnKeyDown(VK_END, 0);
    r.Editor().OnKeyDown(VK_BACK, 0);
    r.Editor().OnKeyDown(VK_BACK, 0);
    EXPECT_EQ(EndTextEdit(r.score), 1);
    EXPECT_NE(r.BlockBytes(), withText) << "the emptied text is removed";
    ASSERT_NE(CanUndo(r.store.header), 0) << "as a step of its own";
    ASSERT_NE(Undo(r.store.header, nullptr), 0);
    EXPECT_EQ(r.BlockBytes(), withText) << "Undo gives the text back";
}
