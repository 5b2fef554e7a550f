// Tool insertion by edit mode: the routing of every tool under each mode,
// the area each handler result redraws, and the clef, time-signature,
// barline and Delete Any handlers on a system of four staves, each
// committing its journal entry only when it changed something.

#include "edit_mode_scope.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/system_fixture.h"
#include "layout/ending_tool.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/tool_dispatch.h"
#include "selection/glissando_scope.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "store/beam_groups.h"
#include "store/midi_channels.h"
#include "store/part_midi_reads.h"
#include "store/records/chord_records.h"
#include "store/records/span_records.h"
#include "store/staff_row.h"
#include "store/stem_cursor.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <iterator>
#include <utility>
#include <vector>

namespace
{

// One routing case: under mode word dwMode, tool nTool must reach handler.
struct RouteRow {
    const char* szName;
    std::uint32_t dwMode;
    int nTool;
    ToolHandler handler;
};

// The mode word can decide between handlers for one tool: 16403 goes to NoteHead under 0x18 but to
// Note under 0x10. Some neighbouring ids part ways too, such as 16504, a hairpin, and 16506, a
// line symbol, so a range test in the routing has to keep these exceptions.
const RouteRow kRoutes[] = {
    {"note head sub-mode takes a note tool", 0x18, 16403, ToolHandler::NoteHead},
    {"cluster", 0x10, 16409, ToolHandler::NoteHead},
    {"treble clef", 0x10, 16447, ToolHandler::Clef},
    {"percussion clef", 0x20, 16553, ToolHandler::Clef},
    {"ottava alto is a line symbol, not a clef", 0x10, 16546, ToolHandler::LineSymbol},
    {"double repeat", 0x10, 16461, ToolHandler::Barline},
    {"start of alternative repetition", 0x10, 16468, ToolHandler::Ending},
    {"segno", 0x10, 16467, ToolHandler::RepeatSign},
    {"repeat last measure", 0x10, 16473, ToolHandler::RepeatSign},
    {"note 1/4", 0x10, 16403, ToolHandler::Note},
    {"multiple-measure rest", 0x10, 16431, ToolHandler::Note},
    {"free time signature", 0x10, 16497, ToolHandler::TimeSignature},
    {"cb major", 0x10, 16496, ToolHandler::KeySignature},
    {"dot", 0x10, 16432, ToolHandler::StemMark},
    {"down bow goes to the stem marks", 0x10, 16549, ToolHandler::StemMark},
    {"up bow goes to the stem marks", 0x10, 16550, ToolHandler::StemMark},
    {"legato", 0x10, 16436, ToolHandler::Slur},
    {"turn", 0x10, 16548, ToolHandler::StemMark},
    {"sharp", 0x10, 16416, ToolHandler::Accidental},
    {"multiple tie", 0x10, 16415, ToolHandler::Tie},
    {"prestissimo", 0x10, 16525, ToolHandler::TempoWord},
    {"septuplet", 0x10, 16561, ToolHandler::Tuplet},
    {"custom rhythmic group", 0x10, 16503, ToolHandler::Tuplet},
    {"hairpin crescendo", 0x10, 16504, ToolHandler::Hairpin},
    {"text crescendo is a line symbol", 0x10, 16506, ToolHandler::LineSymbol},
    {"text decrescendo is a line symbol", 0x10, 16507, ToolHandler::LineSymbol},
    {"arpeggio", 0x10, 16556, ToolHandler::Arpeggio},
    {"glissando", 0x10, 16557, ToolHandler::Glissando},
    {"trill", 0x10, 16440, ToolHandler::Trill},
    {"text", 0x20, 16529, ToolHandler::Text},
    {"lyric", 0x10, 16530, ToolHandler::Lyric},
    {"guitar chord", 0x10, 16531, ToolHandler::GuitarChord},
    {"pedal line", 0x10, 16535, ToolHandler::Pedal},
    {"breath mark", 0x10, 16551, ToolHandler::Mark},
    {"decel.", 0x10, 16552, ToolHandler::LineSymbol},
    {"fortepiano", 0x10, 16558, ToolHandler::Dynamics},
    {"metronome mark", 0x10, 16528, ToolHandler::MetronomeMark},
    {"no tool", 0x10, 0, ToolHandler::NoTool},
    {"the reserved tool", 0x10, 16572, ToolHandler::None},
    {"an id below the tools", 0x10, 16399, ToolHandler::None},
    {"edit shape routes like insert", 0x8000, 16447, ToolHandler::Clef},
};

TEST(ToolRouting, EachToolGoesToItsHandlerInTheTablesOrder)
{
    for (const RouteRow& row : kRoutes) {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(ChooseToolHandler(row.dwMode, row.nTool), row.handler);
    }
}

TEST(ToolRouting, DeleteAnyAndPropertiesTakeEveryTool)
{
    // Tool 0, meaning no tool, is tried first; the step then jumps to kFirstTool, leaving out the
    // ids between, and goes on one by one up to and including kLastTool.
    for (int tool = 0; tool <= kLastTool; tool = tool == 0 ? kFirstTool : tool + 1) {
        // The Insert bit is set as well, to show that Delete Any wins over it.
        EXPECT_EQ(ChooseToolHandler(kModeDeleteAny | kModeInsert, tool), ToolHandler::DeleteAny)
            << tool;
        EXPECT_EQ(ChooseToolHandler(kModeProperties, tool), ToolHandler::Properties) << tool;
    }
    // Delete Any is tested first.
    EXPECT_EQ(ChooseToolHandler(kModeDeleteAny | kModeProperties, 16403), ToolHandler::DeleteAny);
}

// Answers every handler of the other parts with a set result and counts
// the calls.
class CRecordingHandlers : public IToolHandlers
{
public:
    // The lyric tool serves as the probe for the dispatcher: the test sets the result in advance
    // and sees what is redrawn for it. Moving cursor 0 to m_nRecord matters for result 1, whose
    // area is taken from the record left current.
    int OnLyricTool(CScore& score, int tool, const LRect&) override
    {
        m_aTools.push_back(tool);
        if (m_nRecord >= 0)
            score.GoToObject(0, m_nRecord);
        return m_nResult;
    }

    // The area code handed back to the dispatcher: 0 nothing, 1 the record, 2 the stave, 3 the
    // system, 4 the view. 0 is also the answer when a test sets nothing.
    int m_nResult = 0;
    // The record the handler leaves current in cursor 0; -1 none.
    int m_nRecord = -1;
    // The tools received, in order of the calls.
    std::vector<int> m_aTools;
};

class ToolDispatchTest : public ::testing::Test
{
protected:
    // The score works on the fixture's own header and context, so m_System has to be declared, and
    // so built, before m_Score.
    ToolDispatchTest() : m_Score(m_System.score.header, m_System.score.context)
    {
        // The handlers are shared by the whole program, so the former ones are kept and put back
        // by the destructor.
        m_pPrevious = SetToolHandlers(&m_Handlers);
        SystemStaffTable& master = m_System.score.context->m_aCursors[0].m_pScorePart->m_Master;
        // Gives every staff a part of its own, numbered from 1.
        for (int i = 0; i < master.m_nCount; ++i)
            master.m_aEntries[i].m_bPart = static_cast<std::uint8_t>(i + 1);
        m_System.Select(0);
        // Undo is switched on after the setup, so that a test expecting CanUndo to be 0 starts
        // with an empty journal.
        EnableUndo(m_System.score.header, 1);
    }
    // Runs before the members are destroyed, so the dispatcher is not left pointing at m_Handlers
    // after it is gone.
    ~ToolDispatchTest() override { SetToolHandlers(m_pPrevious); }

    // A click is a rectangle without extent: both corners lie on the point.
    static LRect at(SPoint point) { return {point.x, point.y, point.x, point.y}; }
    // Static because it is passed in the extras by its address, with no fixture object to count
    // in.
    static void noticeShown() { ++s_nNotices; }

    SystemOfStaves m_System;
    CScore m_Score;
    RecordingMidiLink m_Midi;
    CRecordingHandlers m_Handlers;
    IToolHandlers* m_pPrevious = nullptr;
    ToolViewExtras m_Extras{nullptr, nullptr, nullptr, &ToolDispatchTest::noticeShown, nullptr};
    // Shared by all tests of the fixture and not cleared between them, so a test that reads it
    // sets it to 0 first.
    static inline int s_nNotices = 0;
};

TEST_F(ToolDispatchTest, AnUnknownToolGivesMinusOneAndNothingToRedraw)
{
    EditModeScope mode(kModeInsert);
    // A beamed stem whose beam continues a group that starts nowhere.
    m_System.Select(0);
    StemPlan beamed;
    beamed.attachments = {OT_BEAM_PART};
    const int chord = m_System.Writer().Chord(300, {beamed});
    // The stem's record follows directly behind its chord's, hence the offset of one ChordRecord.
    auto* stem = reinterpret_cast<StemRecord*>(m_System.At(chord + sizeof(ChordRecord)));
    stem->m_bShape = static_cast<std::uint8_t>(stem->m_bShape | kStemBeamed);
    // The high four bits count the beams joining the stem to the one before, the low four those to
    // the next. 0x10 thus claims one beam from the left, though no earlier stem begins it.
    stem->m_bBeams = 0x10;
    m_System.Select(0);
    LRect rect = at(SystemOfStaves::Point(200));
    // The order of these two calls fixes the order of the recorded MIDI calls checked below. The
    // bare dispatch reports an unknown tool as -1, while ApplyToolAt turns that into 0 for its
    // caller.
    EXPECT_EQ(DispatchTool(m_Score, 16572, rect, m_Extras), -1);
    EXPECT_EQ(ApplyToolAt(m_Score, 16572, rect, m_Extras), 0);
    // The MIDI refresh was held off and on again, and the beams repaired:
    // the stem lost the continuation and is flagged instead.
    EXPECT_EQ(m_Midi.m_aSyncSwitches, (std::vector<bool>{false, true}));
    // Each dispatch first brought the MIDI image in step, with the refresh
    // held off when it came through ApplyToolAt.
    EXPECT_EQ(m_Midi.m_aEnsureFresh, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_System.Offsets(0, OT_BEAM_PART).empty());
    const auto* repaired =
        reinterpret_cast<const StemRecord*>(m_System.At(m_System.Offsets(0, OT_STEM).at(0)));
    // Both bits are checked together: the beamed bit must be off and the flagged bit on, so a
    // repair that did one half of the work would fail.
    EXPECT_EQ(repaired->m_bShape & (kStemBeamed | kStemFlagged), kStemFlagged);
    EXPECT_EQ(repaired->m_bBeams, 0);
}

TEST_F(ToolDispatchTest, EachResultRedrawsItsArea)
{
    EditModeScope mode(kModeInsert);
    // Staves are 40 high: the stave and system grow by 80 on every side.
    struct Row {
        const char* szName;
        // What the handler answers; nRecord is the record it leaves current, and nApplied what
        // ApplyToolAt must return for it.
        int nResult;
        int nRecord;
        int nApplied;
        // The redraw rectangle afterwards. {1, 2, 3, 4} is what the test passes in, so a row
        // expecting it says that the rectangle was left alone, while four zeros stand for the
        // whole view.
        LRect expected;
    };
    // The stave's clef lies at 5..25 over the stave's height; a space is 10.
    const int clef = m_System.Offsets(0, OT_CLEF).at(0);
    // The stave covers 100 to 500 by 200 to 240 on the page, so growing it by 80 gives 20 to 580
    // by 120 to 320. The system covers 180 to 560 in height and becomes 100 to 640. The clef's 5
    // to 25 becomes 105 to 125 on the page, and 95 to 135 with a space on either side.
    const Row rows[] = {
        {"nothing", 0, -1, 0, {1, 2, 3, 4}},
        {"the record, a space around it", 1, clef, 1, {105 - 10, 200 - 10, 125 + 10, 240 + 10}},
        {"the stave", 2, -1, 1, {100 - 80, 200 - 80, 500 + 80, 240 + 80}},
        {"the system", 3, -1, 1, {100 - 80, 180 - 80, 500 + 80, 560 + 80}},
        {"the view", 4, -1, 1, {0, 0, 0, 0}},
        {"no scope", 5, -1, 0, {1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // The row with the clef moves cursor 0 to that record, so the stave is selected afresh for
        // every row.
        m_System.Select(0);
        m_Handlers.m_nResult = row.nResult;
        m_Handlers.m_nRecord = row.nRecord;
        LRect rect{1, 2, 3, 4};
        EXPECT_EQ(ApplyToolAt(m_Score, tool_id::kLyric, rect, m_Extras), row.nApplied);
        // Compared as vectors so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
                  std::vector<int>({row.expected.left, row.expected.top, row.expected.right,
                                    row.expected.bottom}));
    }
    // One call for every row: even the results that redraw nothing come from a handler that did
    // run.
    EXPECT_EQ(m_Handlers.m_aTools.size(), std::size(rows));
}

// Byte 16 of a clef's record holds its code. The byte is returned whole, so a caller interested in
// the clef alone must mask off bit 0x80.
std::vector<int> clefCodes(SystemOfStaves& s, int stave)
{
    std::vector<int> codes;
    for (int offset : s.Offsets(stave, OT_CLEF))
        codes.push_back(s.At(offset)[16]);
    return codes;
}

TEST_F(ToolDispatchTest, ClefsAreInsertedChangedAndDeletedWithTheirScopes)
{
    // The bytes before the first click, against which the three undos are measured at the end.
    const std::vector<std::uint8_t> before = m_System.Stream(0);
    {
        EditModeScope mode(kModeInsert);
        m_System.Select(0);
        const SPoint point = SystemOfStaves::Point(200);
        EXPECT_EQ(OnClefTool(m_Score, 16448, point.x, point.y, m_Extras), 3);
        // The stave's own clef keeps code 1; the new one carries code 2 with bit 0x80 set.
        EXPECT_EQ(clefCodes(m_System, 0), (std::vector<int>{1, 0x82}));
    }
    {
        EditModeScope mode(kModeChange);
        m_System.Select(0);
        // The new clef's place is read back instead of reusing 200, since the insertion may have
        // put it somewhere else.
        const int x = m_System.Xs(0, OT_CLEF)[1];
        const SPoint point = SystemOfStaves::Point(x);
        EXPECT_EQ(OnClefTool(m_Score, 16450, point.x, point.y, m_Extras), 3);
        // Tool 16450 has code 4. The mask drops bit 0x80, which is of no concern to this check.
        EXPECT_EQ(clefCodes(m_System, 0)[1] & 0x7f, 4);
    }
    {
        EditModeScope mode(kModeDeleteGroup);
        m_System.Select(0);
        const int x = m_System.Xs(0, OT_CLEF)[1];
        const SPoint point = SystemOfStaves::Point(x);
        // Deleting answers 2, a redraw of the stave, where inserting and changing answered 3, the
        // system.
        EXPECT_EQ(OnClefTool(m_Score, 16450, point.x, point.y, m_Extras), 2);
        EXPECT_EQ(clefCodes(m_System, 0), std::vector<int>{1});
    }
    // Three undos give back the stave's bytes.
    for (int step = 0; step < 3; ++step)
        ASSERT_NE(Undo(m_System.score.header, nullptr), 0) << step;
    EXPECT_EQ(m_System.Stream(0), before);
}

TEST_F(ToolDispatchTest, AClefThatChangesNothingLeavesNoJournalEntry)
{
    EditModeScope mode(kModeChange);
    // The stave's one clef lies at 5 to 25, so at 300 Change mode has no clef to work on.
    const SPoint point = SystemOfStaves::Point(300);
    EXPECT_EQ(OnClefTool(m_Score, 16448, point.x, point.y, m_Extras), 0);
    EXPECT_EQ(CanUndo(m_System.score.header), 0);
}

TEST_F(ToolDispatchTest, APercussionClefOnlyNearThePartsFirstStaveStart)
{
    // The stave opens with no clef, so a percussion clef may come first.
    m_System.Select(0);
    // The cursor must stand on the clef first, because the deletion takes bytes from the current
    // position; 18 is the length of the clef's record. This works on the stream directly and makes
    // no journal entry, so CanUndo can still be expected to be 0 after the refused click.
    GoToObject(m_System.context(), 0, m_System.Offsets(0, OT_CLEF)[0]);
    DeleteObjectSpace(m_System.context(), 0, 18);
    EditModeScope mode(kModeInsert);
    s_nNotices = 0;

    m_System.Select(0);
    // 2 x 40 is the reach; 90 units in is refused after the notice.
    SPoint point = SystemOfStaves::Point(90);
    EXPECT_EQ(OnClefTool(m_Score, 16553, point.x, point.y, m_Extras), 0);
    EXPECT_EQ(s_nNotices, 1);
    EXPECT_EQ(CanUndo(m_System.score.header), 0);

    m_System.Select(0);
    // The same tool at 3, within the reach of 80, is accepted: the whole view is redrawn and the
    // notice count stays at 1.
    point = SystemOfStaves::Point(3);
    EXPECT_EQ(OnClefTool(m_Score, 16553, point.x, point.y, m_Extras), 4);
    EXPECT_EQ(s_nNotices, 1);
    int port = 0;
    int channel = 0;
    m_System.Select(0);
    GetVoiceMidiChannel(m_System.context(), 0, 1, 0, &port, &channel);
    // Channels count from 0 here, so 9 is MIDI channel 10, the one General MIDI keeps for
    // percussion.
    EXPECT_EQ(channel, 9);

    // Taking it away again moves the part off the drum channel.
    EditModeScope deleting(kModeDeleteGroup);
    m_System.Select(0);
    // The clef's place is read from the stave, as the insertion need not have left it at 3.
    point = SystemOfStaves::Point(m_System.Xs(0, OT_CLEF).at(0));
    EXPECT_EQ(OnClefTool(m_Score, 16553, point.x, point.y, m_Extras), 4);
    // Code 10 is the percussion clef. The stave may hold other clefs after the deletion, so all
    // codes are looked at and none may be 10.
    for (const int code : clefCodes(m_System, 0))
        EXPECT_NE(code & 0x7F, 10) << "the percussion clef is gone";
    m_System.Select(0);
    GetVoiceMidiChannel(m_System.context(), 0, 1, 0, &port, &channel);
    EXPECT_NE(channel, 9);
}

TEST_F(ToolDispatchTest, OnlyTheFirstTimeSignatureMovesTheTempo)
{
    {
        EditModeScope mode(kModeInsert);
        // 2/4 first, 3/4 after a barline later in the system.
        for (int stave = 0; stave < 4; ++stave)
            m_System.Barline(stave, 200);
        // Tool 16477 is 2/4 and 16478 is 3/4. The first goes in at 60, ahead of the barline at
        // 200, the second at 250, behind it.
        const std::pair<int, int> inserts[] = {{60, 16477}, {250, 16478}};
        for (const auto& [x, tool] : inserts) {
            m_System.Select(0);
            const SPoint point = SystemOfStaves::Point(x);
            ASSERT_EQ(OnTimeSignatureTool(m_Score, tool, point.x, point.y, m_Extras), 4) << x;
        }
    }
    // Set after the two insertions, so that whatever they did to the tempo has no bearing on what
    // follows.
    m_System.context()->m_nTempo = 60;
    EditModeScope mode(kModeChange);
    // The places where the signs really ended up; the clicks below aim two units to the right of
    // them.
    const std::vector<int> xs = m_System.Xs(0, OT_TMSG);
    ASSERT_EQ(xs.size(), 2u);
    m_System.Select(0);
    SPoint point = SystemOfStaves::Point(xs[1] + 2);
    // The handler answers 4 for the later sign as for the first, so the tempo alone tells the two
    // cases apart.
    EXPECT_EQ(OnTimeSignatureTool(m_Score, 16477, point.x, point.y, m_Extras), 4);
    EXPECT_EQ(m_System.context()->m_nTempo, 60) << "a later 3/4 became 2/4";
    m_System.Select(0);
    point = SystemOfStaves::Point(xs[0] + 2);
    EXPECT_EQ(OnTimeSignatureTool(m_Score, 16478, point.x, point.y, m_Extras), 4);
    EXPECT_EQ(m_System.context()->m_nTempo, 120) << "the first 2/4 became 3/4";
}

struct TempoRow {
    const char* szName;
    // A time signature as one number: the high byte is the denominator and the low byte the
    // numerator. 0x402 is 2/4, 0x802 is 2/8, and cut time is 0x200, with numerator 0.
    int nBefore;
    int nAfter;
    int nTempo;
    int nExpected;
};

TEST_F(ToolDispatchTest, TheTempoFollowsTheFirstTimeSignatureToAndFromTwoFour)
{
    // The tempo moves when exactly one of the two signatures is 2/4: it doubles on leaving 2/4 and
    // halves on arriving there. Halving is whole-number division, so 75 gives 37. With 2/4 on both
    // sides or on neither, as in 0x802 to 0x403, it stays.
    const TempoRow rows[] = {
        {"2/4 to 3/4 doubles", 0x402, 0x403, 60, 120},
        {"3/4 to 2/4 halves toward zero", 0x403, 0x402, 75, 37},
        {"cut time to 2/4 halves", 0x200, 0x402, 100, 50},
        {"3/4 to 4/4 keeps", 0x403, 0x404, 90, 90},
        {"unchanged 2/4 keeps", 0x402, 0x402, 90, 90},
        {"2/8 is no 2/4", 0x802, 0x403, 90, 90},
    };
    for (const TempoRow& row : rows) {
        SCOPED_TRACE(row.szName);
        // The tempo is stored in 16 bits, hence the cast from the row's int.
        m_System.context()->m_nTempo = static_cast<std::int16_t>(row.nTempo);
        sign_tools::FollowTwoFourTempo(m_Score, row.nBefore, row.nAfter);
        EXPECT_EQ(m_System.context()->m_nTempo, row.nExpected);
    }
}

TEST_F(ToolDispatchTest, ABarlineGoesIntoEveryStaveOfTheSystem)
{
    EditModeScope mode(kModeInsert);
    m_System.Select(0);
    const SPoint point = SystemOfStaves::Point(200);
    // The click is on the first stave alone, yet the handler must write a barline into all four,
    // and the result 4 asks for the whole view to be redrawn.
    EXPECT_EQ(OnBarlineTool(m_Score, 16457, point.x, point.y, m_Extras), 4);
    for (int stave = 0; stave < 4; ++stave) {
        const std::vector<int> barlines = m_System.Offsets(stave, OT_BARL);
        ASSERT_EQ(barlines.size(), 1u) << stave;
        // 131 is the kind that belongs to tool 16457; the table test at the end checks 132 for
        // 16458.
        EXPECT_EQ(reinterpret_cast<BarlineRecord*>(m_System.At(barlines[0]))->m_bKind, 131);
    }
}

TEST_F(ToolDispatchTest, ABarlineJournalsTheWholeScoreWhenAGlissandoReachesTheNextSystem)
{
    // Two systems of two staves; a note near the end of the first system's
    // upper stave slides to a later note of its own stave or to the first
    // note of the next system.
    struct Row {
        const char* szName;
        bool bGlissando;
        bool bIntoNextSystem;
        // How far the glissando goes: 0 for none, 256 for one that stays in its stave, 128 for one
        // into the next system.
        int nReach;
        // The kind of the journal entry, as Undo returns it: 128 for the ordinary barline edit and
        // 32 for the whole score. The 128 here has nothing to do with the 128 in nReach.
        int nJournal;
    };
    const Row rows[] = {
        {"no glissando", false, false, 0, 128},
        {"a glissando within the stave", true, false, 256, 128},
        {"a glissando into the next system", true, true, 128, 32},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // A system for each row, since a barline or glissando from the row before would change the
        // outcome.
        SystemOfStaves system(2, 2);
        CScore score(system.score.header, system.score.context);
        EnableUndo(system.score.header, 1);
        system.SelectIn(0, 0);
        const int from = system.Writer().Chord(300, {StemPlan{}});
        if (row.bIntoNextSystem) {
            // The target is the first note of the second system, so the first stave holds no later
            // note for the slide to end on.
            system.SelectIn(1, 0);
            system.Writer().Chord(100, {StemPlan{}});
        } else {
            // The barline at 330 stands between the two notes: the slide leaves the measure but
            // not the system, and the smaller journal entry is still enough.
            system.Barline(0, 330);
            system.Writer().Chord(360, {StemPlan{}});
        }
        system.SelectIn(0, 0);
        if (row.bGlissando) {
            // The cursor is set on the stem, which begins right behind the chord's record. The
            // second chord was written later in the stream or in another system, so the offset in
            // from still holds.
            CStemCursor slide(&system.host, 0, from + sizeof(ChordRecord));
            ASSERT_EQ(slide.AddGlissando(), row.nReach);
        }
        system.SelectIn(0, 0);
        // The scope found by searching the system must agree with the one AddGlissando reported;
        // the barline handler's choice of journal entry has to follow from it.
        EXPECT_EQ(SystemGlissandoScope(score, 0), row.nReach);
        EditModeScope mode(kModeInsert);
        const SPoint point = SystemOfStaves::Point(200);
        EXPECT_EQ(OnBarlineTool(score, 16456, point.x, point.y, m_Extras), 4);
        // Undo is called for its return value, which tells which kind of entry the barline left.
        EXPECT_EQ(Undo(system.score.header, nullptr), row.nJournal);
    }
}

TEST_F(ToolDispatchTest, DeleteAnyRemovesOneAndTwoStaveArpeggios)
{
    struct Row {
        const char* szName;
        // The last stave the arpeggio covers; it starts on stave 0. One stave gives result 2, a
        // redraw of the stave, and two give 3, the system.
        int nLastStave;
        int nResult;
    };
    const Row rows[] = {{"one stave", 0, 2}, {"two staves", 1, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        EditModeScope mode(kModeDeleteAny);
        // An arpeggio over two staves is one record in each of them. The shared id 7 and the same
        // first and last stave mark the two as belonging together.
        for (int stave = 0; stave <= row.nLastStave; ++stave) {
            m_System.Select(stave);
            const int offset = m_System.Writer().Record(OT_ARPG, SystemOfStaves::Box(100, 116));
            auto* arpeggio = reinterpret_cast<ArpeggioRecord*>(m_System.At(offset));
            arpeggio->m_wId = 7;
            arpeggio->m_bFirstStave = 0;
            arpeggio->m_bLastStave = static_cast<std::uint8_t>(row.nLastStave);
        }
        m_System.Select(0);
        // The middle of the box from 100 to 116. The click is on stave 0, but the record on stave
        // 1 has to go as well.
        const SPoint point = SystemOfStaves::Point(108);
        EXPECT_EQ(DeleteAnyAt(m_Score, point.x, point.y), row.nResult);
        for (int stave = 0; stave <= row.nLastStave; ++stave)
            EXPECT_TRUE(m_System.Offsets(stave, OT_ARPG).empty()) << stave;
    }
    // Over empty space nothing happens.
    EditModeScope mode(kModeDeleteAny);
    m_System.Select(0);
    const SPoint point = SystemOfStaves::Point(300);
    EXPECT_EQ(DeleteAnyAt(m_Score, point.x, point.y), 0);
}

// Answers the ending tools' "Repeats" question with a set count.
class CAnsweredRepeats : public IRepeatsQuestion
{
public:
    // Returning true stands for a confirmed question; count then goes into the barline's record,
    // where the test looks for it.
    bool AskRepeats(int& count) override
    {
        count = 2;
        return true;
    }
};

TEST_F(ToolDispatchTest, TheEndingToolsAskTheirRepeatsThroughTheView)
{
    EditModeScope mode(kModeInsert);
    const int barline = m_System.Barline(0, 200);
    m_System.Select(0);
    // Three units left of the barline at 200: the tool has to find the barline near the click, not
    // exactly under it.
    const LRect rect = at(SystemOfStaves::Point(197));
    // The fixture's extras carry no repeats question, so the tool gives up with 0 and the barline
    // is still free for the second try.
    EXPECT_EQ(DispatchTool(m_Score, kEndingStartTool, rect, m_Extras), 0)
        << "without the question the tool does nothing";
    CAnsweredRepeats repeats;
    // A copy, so that the question is added for this one call and the fixture's extras stay as
    // they are.
    ToolViewExtras extras = m_Extras;
    extras.pRepeats = &repeats;
    EXPECT_EQ(DispatchTool(m_Score, kEndingStartTool, rect, extras), 4);
    EXPECT_EQ(m_System.At(barline)[24] & 0x0F, 1) << "an ending starts at the barline";
    // Byte 25 holds the number of repeats, here the 2 that CAnsweredRepeats gave.
    EXPECT_EQ(m_System.At(barline)[25], 2);
    // The editor state outlives the test, so it is set back to tool 0, no tool.
    TheEditorState().SelectTool(0);
}

TEST_F(ToolDispatchTest, AfterAClickBeamsCrossBarlinesOnlyWhereTheViewLetsThem)
{
    EditModeScope mode(kModeInsert);
    for (const bool cross : {false, true}) {
        SCOPED_TRACE(cross ? "Do Not Break" : "beams break at barlines");
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        // Three beamed sixteenths, the barline after the second.
        std::vector<int> beamRecords;
        // The stems stand at 100, 200 and 300. The first carries the beam's head record and the
        // other two carry part records.
        for (int i = 0; i < 3; ++i) {
            StemPlan sixteenth;
            sixteenth.value = 6;
            sixteenth.attachments = {i == 0 ? OT_BEAM : OT_BEAM_PART};
            const int chord = system.Writer().Chord(100 + 100 * i, {sixteenth});
            auto* stem = reinterpret_cast<StemRecord*>(system.At(chord + sizeof(ChordRecord)));
            stem->m_bShape = static_cast<std::uint8_t>(stem->m_bShape | kStemBeamed);
            // A sixteenth has two beams. The first stem joins only to the right (0x02), the last
            // only to the left (0x20), and the middle one to both sides (0x22).
            stem->m_bBeams = i == 0 ? 0x02 : i == 2 ? 0x20 : 0x22;
            // The beam record lies behind the chord's and the stem's records, so its offset is the
            // chord's plus both sizes.
            beamRecords.push_back(chord + sizeof(ChordRecord) + sizeof(StemRecord));
            if (i == 1)
                system.Barline(0, 250);
        }
        // The head and its parts belong together by their equal id, and the head also holds the
        // number of stems. Both are filled in by hand so that the group is whole before the click.
        auto* head = reinterpret_cast<BeamRecord*>(system.At(beamRecords[0]));
        head->m_nId = 21;
        head->m_bStems = 3;
        for (int i = 1; i < 3; ++i)
            reinterpret_cast<BeamPartRecord*>(system.At(beamRecords[i]))->m_nId = 21;
        ASSERT_TRUE(RenumberBeamGroup(system.context(), 0, beamRecords[0]));

        ToolViewExtras extras = m_Extras;
        extras.bBeamsCrossBarlines = cross;
        LRect rect = at(SystemOfStaves::Point(350));
        // Tool 16572 has no handler, so whatever changes in the stave comes from the beam repair
        // that follows a click.
        ApplyToolAt(score, 16572, rect, extras);
        const std::vector<int> heads = system.Offsets(0, OT_BEAM);
        // Where beams may cross, the one group of three stays. Otherwise it splits at the barline
        // at 250: the first head keeps the stems at 100 and 200, and a second head appears for the
        // stem at 300.
        ASSERT_EQ(heads.size(), cross ? 1u : 2u);
        EXPECT_EQ(reinterpret_cast<BeamRecord*>(system.At(heads[0]))->m_bStems, cross ? 3 : 2);
    }
}

// Holds a record as Edit Shape does while it is dragged.
void holdForShape(CScore& score, int offset, int kind)
{
    // Both fields are needed: the offset says which record is held, and the kind is given as a
    // tool id, such as 16556 for an arpeggio.
    score.Interaction().Shape().m_nHeldObject = offset;
    score.Interaction().Shape().m_nKind = kind;
}

TEST_F(ToolDispatchTest, ADraggedChordSettlesIntoItsPlaceInTheStream)
{
    EditModeScope mode(kModeEditShape);
    m_System.Select(0);
    // Written ahead of the chord at 150, so the stream is out of order from left to right, as it
    // is after a chord has been dragged past another.
    const int dragged = m_System.Writer().Chord(300, {StemPlan{}});
    m_System.Writer().Chord(150, {StemPlan{}});
    holdForShape(m_Score, dragged, 16400);
    LRect rect{};
    EXPECT_EQ(FinishShapeDrag(m_Score, 1, rect, m_Extras), 1);
    const std::vector<int> xs = m_System.Xs(0, OT_VRTE);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[0], 150) << "the chord left of the dragged one comes first";
    // The dragged chord is merely required to lie to the right of 150, which leaves the layout
    // free to shift it from 300.
    EXPECT_GT(xs[1], 150);
    // The release lets go of the record. The offset must not be kept, since moving the chord in
    // the stream makes it stale.
    EXPECT_EQ(m_Score.Interaction().Shape().m_nHeldObject, -1);
}

TEST_F(ToolDispatchTest, ADraggedArpeggioWithoutItsPartnerBecomesSingleStave)
{
    EditModeScope mode(kModeEditShape);
    m_System.Select(0);
    // The arpeggio follows its chord's record, in front of the chord's stem.
    const int chord = m_System.Writer().Chord(150, {});
    const int offset = m_System.Writer().Record(OT_ARPG, SystemOfStaves::Box(130, 146));
    m_System.Writer().Record(OT_STEM, SystemOfStaves::Box(150, 160));
    // The chord was written without stems and its stem added by hand, so the chord's byte 16 is
    // set to 1 by hand too.
    m_System.At(chord)[16] = 1;
    auto* arpeggio = reinterpret_cast<ArpeggioRecord*>(m_System.At(offset));
    arpeggio->m_wId = 7;
    // The record claims staves 0 to 1, but nothing with id 7 is written on stave 1, so the partner
    // cannot be found on release.
    arpeggio->m_bFirstStave = 0;
    arpeggio->m_bLastStave = 1;
    holdForShape(m_Score, offset, 16556);
    LRect rect{};
    EXPECT_EQ(FinishShapeDrag(m_Score, 1, rect, m_Extras), 1);
    const auto* relinked =
        reinterpret_cast<ArpeggioRecord*>(m_System.At(m_System.Offsets(0, OT_ARPG).at(0)));
    // Equal first and last staves are the mark of an arpeggio on a single stave, whichever number
    // they hold. The offset is looked up anew because the release may have moved the record.
    EXPECT_EQ(relinked->m_bFirstStave, relinked->m_bLastStave);
}

// A chord grabbed in Edit Shape, dragged and released: the grab opens the
// stave's edit and the release closes it, so that the whole drag is one undo
// step that puts the chord back; a second drag is a step of its own.
TEST_F(ToolDispatchTest, AShapeDragIsOneUndoStepFromTheGrabToTheRelease)
{
    EditModeScope mode(kModeEditShape);
    m_Score.Interaction().Shape().m_nState = kShapeArmed;
    m_System.Select(0);
    m_System.Writer().Chord(300, {StemPlan{}});
    m_System.Writer().Chord(600, {StemPlan{}});
    const SPoint origin = m_Score.GetStaveOrigin(0);
    const CStaffMetrics metrics = StaffMetricsOf(m_Score.GetContext(), 0, nullptr);
    // One whole gesture: grab at from, move to to, release, both given in stave units. An ASSERT
    // that fails in here leaves the lambda alone, not the test, so the checks after each call are
    // still needed.
    auto drag = [&](int from, int to) {
        LRect redraw{};
        bool clamped = false;
        ASSERT_NE(ShapeHitTest(m_Score, origin.x + from, origin.y + 10, redraw, metrics), 0);
        // The edit has to open at the grab, before the first move, or the journal would keep the
        // chord's place after the drag had begun.
        EXPECT_EQ(m_Score.m_nPendingEdit, UA_STAVE) << "the grab opens the stave's edit";
        ASSERT_EQ(ShapeDrag(m_Score, origin.x + to, origin.y + 10, redraw, metrics, clamped), 1);
        LRect rect{};
        EXPECT_EQ(FinishShapeDrag(m_Score, 0, rect, m_Extras), 1);
        EXPECT_EQ(m_Score.m_nPendingEdit, 0) << "the release leaves no edit open";
        EXPECT_FALSE(m_Score.Interaction().ShapeEdit().IsOpen());
    };
    // Grabs the chord five units right of its place at 300 and pulls it 100 to the right.
    drag(305, 405);
    const std::vector<int> afterFirst = m_System.Xs(0, OT_VRTE);
    ASSERT_EQ(afterFirst.size(), 2u);
    ASSERT_GT(afterFirst[0], 300);
    // The second grab starts from where the first drag really left the chord, and goes back to the
    // left so that the two steps can be told apart.
    drag(afterFirst[0] + 5, 205);
    ASSERT_LT(m_System.Xs(0, OT_VRTE).at(0), afterFirst[0]);

    // Undo goes backwards: the first call must give exactly the places after the first drag, which
    // shows that the two drags were not joined into one step.
    EXPECT_EQ(Undo(m_System.score.header, nullptr), UA_STAVE);
    EXPECT_EQ(m_System.Xs(0, OT_VRTE), afterFirst) << "the second drag undone";
    EXPECT_EQ(Undo(m_System.score.header, nullptr), UA_STAVE);
    EXPECT_EQ(m_System.Xs(0, OT_VRTE), (std::vector<int>{300, 600})) << "the first drag undone";
    EXPECT_EQ(CanUndo(m_System.score.header), 0) << "nothing else was journalled";
}

// A gesture that sees no last event (its view closes mid-drag, Edit Shape
// is left while an object is held) still closes the edit its first event
// opened, with what the gesture did, and edits are bracketed again after it.
TEST_F(ToolDispatchTest, AGestureEndedBeforeItsReleaseLeavesNoEditOpen)
{
    struct Row {
        const char* szName;
        // Ends the gesture in place of FinishShapeDrag. A plain function pointer is enough, since
        // the lambdas in the rows capture nothing.
        void (*end)(CScoreInteraction&);
    };
    const Row rows[] = {
        {"the view closes", [](CScoreInteraction& i) { i.EndGestures(); }},
        {"Edit Shape is left", [](CScoreInteraction& i) { i.ResetShape(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Each row works on its own system and score, so a gesture cut short in one cannot reach
        // into the next.
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        EnableUndo(system.score.header, 1);
        EditModeScope mode(kModeEditShape);
        score.Interaction().Shape().m_nState = kShapeArmed;
        system.Select(0);
        system.Writer().Chord(300, {StemPlan{}});
        const SPoint origin = score.GetStaveOrigin(0);
        const CStaffMetrics metrics = StaffMetricsOf(score.GetContext(), 0, nullptr);
        LRect redraw{};
        bool clamped = false;
        ASSERT_NE(ShapeHitTest(score, origin.x + 305, origin.y + 10, redraw, metrics), 0);
        // The chord has already moved when the gesture is cut off, so there is a real change for
        // the edit to keep.
        ASSERT_EQ(ShapeDrag(score, origin.x + 405, origin.y + 10, redraw, metrics, clamped), 1);
        row.end(score.Interaction());
        EXPECT_EQ(score.m_nPendingEdit, 0);
        EXPECT_FALSE(score.HasPendingEdit());
        // The change was journalled and not dropped: there is one stave edit to undo, and undoing
        // it brings the chord back to 300.
        EXPECT_EQ(Undo(system.score.header, nullptr), UA_STAVE);
        EXPECT_EQ(system.Xs(0, OT_VRTE), (std::vector<int>{300}));
    }
}

TEST(ToolColumnTables, ToolsGiveTheirValuesAndUnlistedToolsColumnZero)
{
    EXPECT_EQ(LookupClefTool(16454).nGlyph, 25);
    EXPECT_EQ(LookupClefTool(16454).nCode, 8);
    EXPECT_EQ(LookupClefTool(16553).nCode, 10);
    // 16400 is no clef tool, so the lookup falls back to its first column, whose code is 1.
    EXPECT_EQ(LookupClefTool(16400).nCode, 1);
    EXPECT_EQ(LookupKeySignatureTool(16489).nCount, 7);
    EXPECT_EQ(LookupKeySignatureTool(16490).nKind, 1);
    // Cut time is numerator 0 over 2, the same form as the 0x200 in the tempo rows.
    EXPECT_EQ(LookupTimeSignatureTool(16475).nNumerator, 0);
    EXPECT_EQ(LookupTimeSignatureTool(16475).nDenominator, 2);
    EXPECT_EQ(LookupTimeSignatureTool(16481).nNumerator, 6);
    TheEditorState().Parameters().nTimeNumerator = 5;
    // The free time signature has no fixed numerator: the lookup reads it from the editor's
    // parameters at the time of the call, so the 5 set just before comes back.
    EXPECT_EQ(LookupTimeSignatureTool(16497).nNumerator, 5);
    // The parameters are shared with other tests, so the numerator is set to 4 again.
    TheEditorState().Parameters().nTimeNumerator = 4;
    EXPECT_EQ(LookupBarlineTool(16461), 140);
    EXPECT_EQ(LookupBarlineTool(16458), 132);
}

} // namespace
