// The staff symbol tools on a system of four staves: where repeat signs
// land, the stem a sforzato needs, the velocities a hairpin carries, the
// side a slur curves to, the trill's start put back where it was dragged,
// pedal lines, tempo words with their notice, and each tool's one stave
// edit, rolled back when nothing changed.

#include "edit_mode_scope.h"
#include "editing/edit_mode.h"
#include "editops/system_fixture.h"
#include "layout/span_limits.h"
#include "store/obj_cursor.h"
#include "store/records/mark_records.h"
#include "store/undo_journal.h"
#include "platform/vov_document_block.h"
#include "support/recording_midi_link.h"
#include "notation_tools/guitar_chord_tool.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Tool numbers as the tool functions take them. For tempo words the number also picks the word:
// kLento + 2 is expected to write 3, one more than its distance from kLento.
constexpr int kSegno = 16467;
constexpr int kRepeatLastMeasure = 16473;
constexpr int kForte = 16513;
constexpr int kSforzato = 16516;
constexpr int kCrescendoTool = 16504;
constexpr int kDecrescendoTool = 16505;
constexpr int kLento = 16518;
constexpr int kPedalTool = 16534;
// Staves are 40 high: a space is 10.
constexpr int kSpace = SystemOfStaves::kHeight / 4;

// Chords at the xs of stave 0, marked as a drag over them marks them.
void markedChords(SystemOfStaves& system, std::initializer_list<int> xs)
{
    // The hairpin and slur tests call their tools directly, with no mouse drag beforehand to mark
    // the chords, so the mark bit is set here by hand.
    for (int x : xs) {
        system.Select(0);
        const int chord = system.Writer().Chord(x, {StemPlan{}});
        system.At(chord)[5] |= 0x01;
    }
    system.Select(0);
}

class StaffSymbolToolsTest : public ::testing::Test
{
protected:
    // m_Score is built from m_System, so the members must stay declared in that order. No edit
    // mode is set here; each test opens an EditModeScope for the mode it needs.
    StaffSymbolToolsTest() : m_Score(m_System.score.header, m_System.score.context)
    {
        m_System.Select(0);
        EnableUndo(m_System.score.header, 1);
    }

    // The corners are not sorted: the start of the drag goes to left and top, the end to right and
    // bottom. An upward drag therefore has top greater than bottom, and the slur test depends on
    // that direction surviving.
    static LRect drag(SPoint from, SPoint to) { return {from.x, from.y, to.x, to.y}; }
    // The page point at stave-relative (x, y) of stave 0.
    static SPoint at(int x, int y)
    {
        // 200 is the page y of stave 0's top, so this works for stave 0 alone; points on other
        // staves come from SystemOfStaves::Point with a stave number.
        return {static_cast<std::int16_t>(SystemOfStaves::kLeft + x),
                static_cast<std::int16_t>(200 + y)};
    }
    // ToolViewExtras takes this as a plain function pointer, which cannot carry an object, so both
    // the function and its counter are static. The count outlives a test, and a test that reads it
    // has to reset it first.
    static void noticeShown() { ++s_nNotices; }
    // Stave-relative box of the first record of the type in stave 0.
    LRect boxOf(int type)
    {
        // With no record of the type, the at(0) below throws and ends the test, so a caller never
        // goes on with a made-up box. Stave 0 is selected again for the tool call that often
        // follows.
        const std::vector<int> offsets = m_System.Offsets(0, type);
        EXPECT_FALSE(offsets.empty());
        const SRect& box = m_System.Object(offsets.at(0))->m_rcBox;
        m_System.Select(0);
        return {box.left, box.top, box.right, box.bottom};
    }
    int chord(int x)
    {
        m_System.Select(0);
        // The offset is good until something is inserted before the chord; read what you need from
        // it before running a tool that may do so.
        const int offset = m_System.Writer().Chord(x, {StemPlan{}});
        m_System.Select(0);
        return offset;
    }

    SystemOfStaves m_System;
    CScore m_Score;
    RecordingMidiLink m_Midi;
    ToolViewExtras m_Extras{nullptr, nullptr, nullptr, nullptr, &StaffSymbolToolsTest::noticeShown};
    static inline int s_nNotices = 0;
};

TEST_F(StaffSymbolToolsTest, RepeatSignsLandOnTheirBarlineOrInTheMiddleOfTheirMeasure)
{
    struct Row {
        const char* szName;
        int nTool;
        int nClickX;
        int nResult;
        int nCentreX; // stave x of the sign's centre
    };
    // The barlines stand at 150 and 300. A segno clicked at 136 or 156 snaps to 150, while 220 is
    // 70 from the nearer one and is refused. The measure sign takes the middle: (150 + 300) / 2 =
    // 225, and (0 + 150) / 2 = 75 before the first barline.
    const Row rows[] = {
        {"segno on the barline near the click", kSegno, 156, 1, 150},
        {"segno a space left of the barline", kSegno, 136, 1, 150},
        {"segno away from every barline", kSegno, 220, 0, 0},
        {"repeat last measure between two barlines", kRepeatLastMeasure, 200, 1, 225},
        {"repeat last measure before the first barline", kRepeatLastMeasure, 60, 1, 75},
        {"repeat last measure after the last barline", kRepeatLastMeasure, 380, 1, 350},
    };
    m_System.Barline(0, 150);
    m_System.Barline(0, 300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        EditModeScope mode(kModeInsert);
        m_System.Select(0);
        // Taken afresh for each row. The Undo at the end of a successful row clears its sign away,
        // so boxOf() in the next row finds the new sign and not an old one.
        const std::vector<std::uint8_t> before = m_System.Stream(0);
        m_System.Select(0);
        EXPECT_EQ(OnRepeatSignTool(m_Score, row.nTool, SystemOfStaves::Point(row.nClickX)),
                  row.nResult);
        if (row.nResult == 0) {
            EXPECT_EQ(m_System.Stream(0), before);
            continue;
        }
        const LRect box = boxOf(OT_REPE);
        // One unit of slack, because halving whole-number edges can round the centre.
        EXPECT_NEAR((box.left + box.right) / 2, row.nCentreX, 1);
        if (row.nTool == kRepeatLastMeasure)
            EXPECT_NEAR((box.top + box.bottom) / 2, SystemOfStaves::kHeight / 2, 1)
                << "centred in the staff";
        else
            EXPECT_EQ(box.bottom, -3 * kSpace) << "3 spaces above the staff";
        // Undo gives the stave back as it was.
        Undo(m_System.score.header, nullptr);
        EXPECT_EQ(m_System.Stream(0), before);
        m_System.Select(0);
    }
}

TEST_F(StaffSymbolToolsTest, ARepeatSignIsLiftedClearOfWhatItWouldCover)
{
    EditModeScope mode(kModeInsert);
    m_System.Barline(0, 150);
    m_System.Select(0);
    // The text spans x 120 to 180 and y -45 to -28, across the place where a segno at 150 would
    // have its bottom, -30. The sign has to rise to one space above the text's top: -45 - 10 =
    // -55.
    m_System.Writer().Record(OT_TEXT, {120, -45, 180, -28});
    m_System.Select(0);
    EXPECT_EQ(OnRepeatSignTool(m_Score, kSegno, SystemOfStaves::Point(150)), 1);
    EXPECT_EQ(boxOf(OT_REPE).bottom, -45 - kSpace);
}

TEST_F(StaffSymbolToolsTest, RepeatSignsStandOnlyOnTheSystemsFirstStave)
{
    EditModeScope mode(kModeInsert);
    // Stave 1 gets a barline right at the click, so the refusal is due to the stave and not to a
    // missing barline.
    m_System.Barline(1, 150);
    m_System.Select(1);
    EXPECT_EQ(OnRepeatSignTool(m_Score, kSegno, SystemOfStaves::Point(150, 1)), 0);
    EXPECT_TRUE(m_System.Offsets(1, OT_REPE).empty());
}

TEST_F(StaffSymbolToolsTest, EveryRefusalLeavesTheStaveAndTheJournalAsTheyWere)
{
    struct Row {
        const char* szName;
        int nStave;
        std::function<int()> run;
    };
    // Each row fails for a single reason. The barlines below are set on both staves, so the first
    // segno is refused for its distance, 70 from the barline, and the second for its stave.
    const Row rows[] = {
        {"a segno away from every barline", 0,
         [this] {
             return OnRepeatSignTool(m_Score, kSegno, SystemOfStaves::Point(220));
         }},
        {"a segno on the system's second stave", 1,
         [this] {
             return OnRepeatSignTool(m_Score, kSegno, SystemOfStaves::Point(150, 1));
         }},
        {"a sforzato with no stem under the point", 0,
         [this] {
             return OnDynamicsTool(m_Score, kSforzato, SystemOfStaves::Point(200));
         }},
        {"a trill with no stem under the point", 0,
         [this] {
             return OnTrillTool(m_Score, drag(at(200, -20), at(260, -10)), false);
         }},
        {"a pedal line 4 wide", 0,
         [this] {
             return OnPedalTool(m_Score, kPedalTool, drag(at(100, 50), at(104, 60)));
         }},
    };
    m_System.Barline(0, 150);
    m_System.Barline(1, 150);
    EditModeScope mode(kModeInsert);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        const std::vector<std::uint8_t> before = m_System.Stream(row.nStave);
        m_System.Select(row.nStave);
        EXPECT_EQ(row.run(), 0);
        EXPECT_EQ(m_System.Stream(row.nStave), before);
        // The rows share one journal that is not cleared between them, so an entry left by an
        // earlier row would show up in the later ones too.
        EXPECT_EQ(CanUndo(m_System.score.header), 0) << "no journal entry";
    }
}

TEST_F(StaffSymbolToolsTest, ASforzatoNeedsAStemAndStandsLeftOfItsChord)
{
    EditModeScope mode(kModeInsert);
    // The same tool at the same x as the chord added below, but with the stave still empty: what
    // differs in the successful call is the stem.
    EXPECT_EQ(OnDynamicsTool(m_Score, kSforzato, SystemOfStaves::Point(200)), 0)
        << "no stem under the point";
    EXPECT_TRUE(m_System.Offsets(0, OT_DYNS).empty());
    const int chordLeft = m_System.Object(chord(200))->m_rcBox.left;
    const std::vector<int> stems = m_System.Offsets(0, OT_STEM);
    ASSERT_FALSE(stems.empty());
    const SRect stem = m_System.Object(stems[0])->m_rcBox;
    m_System.Select(0);
    // The click goes to a corner of the stem's own box, so it hits the stem wherever the layout
    // has put it.
    EXPECT_EQ(OnDynamicsTool(m_Score, kSforzato, at(stem.left, stem.top)), 1);
    const std::vector<int> marks = m_System.Offsets(0, OT_DYNS);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_LT(GetObjectX(m_System.At(marks[0])), chordLeft) << "left of the chord";
}

// A mark put under a note goes into the row before the note's chord, where
// its x is: the conversion plays it from that chord, not from the next.
TEST_F(StaffSymbolToolsTest, AMarkUnderANoteComesBeforeItsChord)
{
    const int first = chord(200);
    // The second chord is the wrong answer this test guards against: a mark filed after the first
    // chord would play from this one.
    chord(300);
    // Read before the tool runs, since the mark goes in ahead of this chord and shifts its offset.
    const int firstX = GetObjectX(m_System.At(first));
    EditModeScope mode(kModeInsert);
    // Under the note head, right of the chord's own x.
    ASSERT_EQ(OnDynamicsTool(m_Score, kForte, at(firstX + kSpace / 2, 60)), 1);
    m_System.Select(0);
    const std::vector<int> marks = m_System.Offsets(0, OT_DYNS);
    ASSERT_EQ(marks.size(), 1u);
    const std::vector<int> chords = m_System.Offsets(0, OT_VRTE);
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_LT(marks[0], chords[0]) << "the mark plays from the first chord";
    EXPECT_LE(GetObjectX(m_System.At(marks[0])), firstX) << "the row stays in x order";
    // The click is half a space right of the chord and the mark lands a full space left of the
    // click: firstX + 5 - 10, five units before the chord. That is what lets it precede the chord
    // with the row still in x order.
    EXPECT_EQ(GetObjectX(m_System.At(marks[0])), firstX + kSpace / 2 - kSpace);
}

TEST_F(StaffSymbolToolsTest, DynamicsAreInsertedChangedAndDeleted)
{
    {
        EditModeScope mode(kModeInsert);
        EXPECT_EQ(OnDynamicsTool(m_Score, kForte, SystemOfStaves::Point(200)), 1);
    }
    const std::vector<int> marks = m_System.Offsets(0, OT_DYNS);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(m_System.At(marks[0])[16], 8);
    m_System.Select(0);
    const LRect box = boxOf(OT_DYNS);
    // One unit in from the corner, so the point is inside the mark whatever size it was drawn at.
    const SPoint inside = at(box.left + 1, box.top + 1);
    {
        EditModeScope mode(kModeDeleteGroup);
        EXPECT_EQ(OnDynamicsTool(m_Score, kForte, inside), 4);
    }
    EXPECT_TRUE(m_System.Offsets(0, OT_DYNS).empty());
    m_System.Select(0);
    // The mark is gone, so the same click in the same mode must now report 0 in place of the 4 it
    // gave for the deletion.
    EditModeScope mode(kModeDeleteGroup);
    EXPECT_EQ(OnDynamicsTool(m_Score, kForte, inside), 0) << "nothing left to delete";
}

TEST_F(StaffSymbolToolsTest, AHairpinCarriesTheSettingsVelocities)
{
    struct Row {
        const char* szName;
        int nTool;
        int nStart;
        int nEnd;
    };
    const Row rows[] = {{"crescendo", kCrescendoTool, 50, 105},
                        {"decrescendo", kDecrescendoTool, 105, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // A system of its own for each row, so exactly one hairpin start and one end can be
        // expected without undoing the row before.
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        markedChords(system, {110, 240});
        EditModeScope mode(kModeInsert);
        EXPECT_EQ(OnHairpinTool(score, row.nTool, drag(at(100, 50), at(250, 60)), false), 1);
        const std::vector<int> starts = system.Offsets(0, OT_DYNA);
        const std::vector<int> ends = system.Offsets(0, OT_DYNA_END);
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        // Byte 19 holds the velocity in both records, the start's in one and the end's in the
        // other. A decrescendo swaps the pair: 105 down to 50.
        EXPECT_EQ(system.At(starts[0])[19], row.nStart);
        EXPECT_EQ(system.At(ends[0])[19], row.nEnd);
    }
}

TEST_F(StaffSymbolToolsTest, ASlurCurvesByTheDirectionOfItsDrag)
{
    struct Row {
        const char* szName;
        int nFromY;
        int nToY;
        bool bBelow;
    };
    const Row rows[] = {{"dragged upward: side 1, below the notes", 60, 30, true},
                        {"dragged downward: side -1, above the notes", 30, 60, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        // The slur's start lands in front of its first chord, here the
        // stave's first, and the curve starts at that chord.
        system.Select(0);
        markedChords(system, {100, 250});
        EditModeScope mode(kModeInsert);
        // The drag runs from 90 to 260, around both chords at 100 and 250. Only the y values
        // differ between the rows, so the side of the curve follows from the vertical direction
        // alone.
        ASSERT_EQ(OnSlurTool(score, drag(at(90, row.nFromY), at(260, row.nToY)), false), 2);
        const std::vector<int> slurs = system.Offsets(0, OT_SLUR);
        ASSERT_EQ(slurs.size(), 1u);
        const CurvePoints curve = ReadCurvePoints(system.At(slurs[0]));
        // Page y grows downward, so an inner point with a larger y than the end point means that
        // the curve bulges below.
        EXPECT_EQ(curve.p[1].y > curve.p[0].y, row.bBelow);
        // The smaller x of the two end points is used, so the check holds whichever end the curve
        // stores first.
        EXPECT_EQ(std::min(curve.p[0].x, curve.p[3].x),
                  system.Object(system.Offsets(0, OT_VRTE)[0])->m_rcBox.left)
            << "from the first chord dragged over";
    }
}

TEST_F(StaffSymbolToolsTest, ATrillNeedsAStemAndKeepsItsStartWhereItWasDragged)
{
    EditModeScope mode(kModeInsert);
    // No chord has been written yet, so there is no stem anywhere for the trill to attach to.
    EXPECT_EQ(OnTrillTool(m_Score, drag(at(300, 20), at(380, 30)), false), 0);
    EXPECT_TRUE(m_System.Offsets(0, OT_TRIL).empty());
    chord(200);
    const std::vector<int> stems = m_System.Offsets(0, OT_STEM);
    ASSERT_FALSE(stems.empty());
    const SRect stem = m_System.Object(stems[0])->m_rcBox;
    m_System.Select(0);
    EXPECT_EQ(OnTrillTool(m_Score, drag(at(stem.left, stem.top), at(stem.left + 60, stem.top + 10)),
                          false),
              1);
    // Inserting could move the start to suit the chord; it has to be exactly the x where the drag
    // began.
    EXPECT_EQ(boxOf(OT_TRIL).left, stem.left);
    // A new trill takes its playback byte from the document block, so the check compares with the
    // block's current setting and not with a fixed number.
    EXPECT_EQ(m_System.At(m_System.Offsets(0, OT_TRIL).at(0))[19], g_VovDocBlock.TrillSettings());
}

TEST_F(StaffSymbolToolsTest, PedalLinesAreDrawnAndDeleted)
{
    EditModeScope insert(kModeInsert);
    EXPECT_EQ(OnPedalTool(m_Score, kPedalTool, drag(at(100, 50), at(104, 60))), 0)
        << "4 wide is too narrow";
    EXPECT_EQ(OnPedalTool(m_Score, kPedalTool, drag(at(100, 50), at(250, 60))), 2);
    EXPECT_EQ(m_System.Offsets(0, OT_PEDD).size(), 1u);
    m_System.Select(0);
    // This scope sits inside the insert scope, which is still alive, and it is destroyed first
    // when the test ends.
    EditModeScope remove(kModeDeleteGroup);
    // Deleting takes a click, here a drag without size just inside the line's start. The line's
    // separate part record has to go with it, or it would be left without a start.
    EXPECT_EQ(OnPedalTool(m_Score, kPedalTool, drag(at(101, 51), at(101, 51))), 2);
    EXPECT_TRUE(m_System.Offsets(0, OT_PEDD).empty());
    EXPECT_TRUE(m_System.Offsets(0, OT_PEDD_PART).empty());
}

TEST_F(StaffSymbolToolsTest, TempoWordsBringTheTempoControllersNotice)
{
    // The counter is static and may hold notices from another test, while the checks below expect
    // exact totals.
    s_nNotices = 0;
    {
        EditModeScope mode(kModeInsert);
        EXPECT_EQ(OnTempoWordTool(m_Score, kLento + 2, SystemOfStaves::Point(200), m_Extras), 1);
    }
    const std::vector<int> words = m_System.Offsets(0, OT_TEMP);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(m_System.At(words[0])[16], 3);
    EXPECT_EQ(s_nNotices, 1);
    m_System.Select(0);
    const LRect box = boxOf(OT_TEMP);
    EditModeScope mode(kModeDeleteGroup);
    // The word was inserted with kLento + 2 and is deleted with kLento: in this mode the record
    // under the point counts, not the word chosen. Deleting gives the notice too, which brings the
    // count to 2.
    EXPECT_EQ(OnTempoWordTool(m_Score, kLento, at(box.left + 1, box.top + 1), m_Extras), 2);
    EXPECT_TRUE(m_System.Offsets(0, OT_TEMP).empty());
    EXPECT_EQ(s_nNotices, 2);
}

// Answers the chord dialogs: the diagram dialog names the chord "G7", the
// symbol dialog renames it "Am"; a cancelled one changes nothing. What the
// program does while the symbol dialog waits comes from m_fnWhileShown.
class CScriptedChordDialogs : public IChordDiagramDialogs
{
public:
    bool EditChordSymbol(ChordDiagramRecord& diagram) override
    {
        ++m_nSymbolDialogs;
        // Runs while the tool is still waiting for its answer, so a test can change the stave in
        // the middle of the edit.
        if (m_fnWhileShown)
            m_fnWhileShown();
        // The three bytes include the terminating zero. The name is written even when the dialog
        // then answers Cancel, so a tool that ignored the answer would be caught with the new
        // name.
        std::memcpy(diagram.m_Chord.m_szTonality, "Am", 3);
        return m_bOk;
    }
    bool EditChordDiagram(ChordDiagramRecord& diagram) override
    {
        ++m_nDiagramDialogs;
        // Kept before the rename, so it shows the diagram the tool offered and not the name given
        // here.
        m_Shown = diagram;
        std::memcpy(diagram.m_Chord.m_szTonality, "G7", 3);
        return m_bOk;
    }
    bool m_bOk = true;
    std::function<void()> m_fnWhileShown;
    int m_nSymbolDialogs = 0;
    int m_nDiagramDialogs = 0;
    ChordDiagramRecord m_Shown{};
};

TEST_F(StaffSymbolToolsTest, GuitarChordDiagramsComeFromTheirDialogs)
{
    CScriptedChordDialogs dialogs;
    ChordDiagramRecord chord = m_Score.DefaultChord();
    std::memcpy(chord.m_Chord.m_szTonality, "C", 2);
    m_Score.SetDefaultChord(chord);
    const SPoint point = SystemOfStaves::Point(200);
    {
        EditModeScope mode(kModeInsert);
        // The cancelled dialog has already written "G7" into its diagram. That the next one still
        // opens with "C" shows that nothing of a cancelled diagram reaches the score's default.
        dialogs.m_bOk = false;
        EXPECT_EQ(OnGuitarChordTool(m_Score, point, &dialogs), 0) << "cancelled";
        EXPECT_TRUE(m_System.Offsets(0, OT_GUCH).empty());
        m_System.Select(0);
        dialogs.m_bOk = true;
        EXPECT_EQ(OnGuitarChordTool(m_Score, point, &dialogs), 4);
        EXPECT_STREQ(dialogs.m_Shown.m_Chord.m_szTonality, "C") << "the dialog starts from the last diagram";
    }
    const std::vector<int> diagrams = m_System.Offsets(0, OT_GUCH);
    ASSERT_EQ(diagrams.size(), 1u);
    const auto* made = reinterpret_cast<const ChordDiagramRecord*>(m_System.At(diagrams[0]));
    EXPECT_STREQ(made->m_Chord.m_szTonality, "G7");
    EXPECT_STREQ(m_Score.DefaultChord().m_Chord.m_szTonality, "G7") << "the next diagram inserted";
    const LRect box = boxOf(OT_GUCH);
    const SPoint inside = at(box.left + 1, box.top + 1);
    {
        // In this mode a click on a diagram opens the symbol dialog and not the diagram one, hence
        // the name "Am" and the single symbol dialog counted below.
        EditModeScope mode(kModeChange);
        EXPECT_EQ(OnGuitarChordTool(m_Score, inside, &dialogs), 4);
    }
    EXPECT_STREQ(
        reinterpret_cast<const ChordDiagramRecord*>(m_System.At(m_System.Offsets(0, OT_GUCH).at(0)))
            ->m_Chord.m_szTonality,
        "Am");
    EXPECT_EQ(dialogs.m_nSymbolDialogs, 1);
    m_System.Select(0);
    EditModeScope mode(kModeDeleteGroup);
    // Deleting asks the user nothing, so the tool has to manage without any dialogs here.
    EXPECT_EQ(OnGuitarChordTool(m_Score, inside, nullptr), 4);
    EXPECT_TRUE(m_System.Offsets(0, OT_GUCH).empty());
}

// The symbol dialog waits for the user while the program goes on: diagrams
// put in before the edited one meanwhile move it in its stave, and the edit
// still goes to it, which keeps its place on the page.
TEST_F(StaffSymbolToolsTest, AChordSymbolEditedWhileItsStaveChangesGoesToItsDiagram)
{
    CScriptedChordDialogs dialogs;
    {
        EditModeScope mode(kModeInsert);
        ASSERT_EQ(OnGuitarChordTool(m_Score, SystemOfStaves::Point(300), &dialogs), 4);
    }
    const LRect box = boxOf(OT_GUCH);
    constexpr int kPutInMeanwhile = 4;
    dialogs.m_fnWhileShown = [this] {
        for (int n = 0; n < kPutInMeanwhile; ++n) {
            // The xs are 40, 60, 80 and 100, all left of the edited diagram at 300. Each one goes
            // in before it and pushes its offset on by a whole record, so an offset remembered
            // from before the dialog would point at another diagram.
            const SPoint page = SystemOfStaves::Point(40 + 20 * n);
            EXPECT_GE(CObjCursor(&m_Score, 0, -1)
                          .InsertAt({page.x, page.y, page.x, page.y}, TagValue("guch"), sizeof(ChordDiagramRecord)),
                      0);
        }
    };
    {
        EditModeScope mode(kModeChange);
        EXPECT_EQ(OnGuitarChordTool(m_Score, at(box.left + 1, box.top + 1), &dialogs), 4);
    }
    const std::vector<int> diagrams = m_System.Offsets(0, OT_GUCH);
    ASSERT_EQ(diagrams.size(), std::size_t{kPutInMeanwhile + 1}) << "the diagrams put in meanwhile stay";
    int edited = 0;
    for (const int offset : diagrams) {
        const auto* diagram = reinterpret_cast<const ChordDiagramRecord*>(m_System.At(offset));
        // The new name picks out the edited diagram, and its left edge then proves that it is the
        // one clicked. The count after the loop rules out both a lost edit and one written twice.
        const bool am = std::strcmp(diagram->m_Chord.m_szTonality, "Am") == 0;
        edited += am ? 1 : 0;
        if (am) {
            EXPECT_EQ(diagram->m_Header.m_rcBox.left, box.left) << "another diagram got the edit";
        }
    }
    EXPECT_EQ(edited, 1);
}

} // namespace
