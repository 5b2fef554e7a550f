// The stem-mark tools on a score object: each tool sets its own mark under
// each mode, a click that marks nothing leaves no journal entry, and the
// journal's undo gives back the stave's bytes.

#include "editing/edit_mode.h"
#include "editops/stem_marks.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/stem_mark_tool.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{

// The stave's place on its page.
constexpr int kStaveLeft = 100;
constexpr int kStaveTop = 600;
// The chord's x in the stave; its up stem's box is 0..30 high.
constexpr int kChordX = 200;

// One stave with one chord of one up stem, undo on.
struct MarkedScore {
    // The chord can be written only once cursor 0 has a stave selected and its staff box set. Undo
    // is switched on last, after the chord is in place, so a fresh score has nothing to undo and
    // the tests can expect CanUndo to answer 0 when a click marks nothing.
    MarkedScore() : score(store.header, store.context)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {kStaveLeft, kStaveTop, kStaveLeft + 1200,
                                                       kStaveTop + 400};
        StaveWriter writer(store.context, 0);
        // Chord gives the chord record's offset in the stave's stream, and its stem record starts
        // 24 bytes further on. An offset is kept instead of a pointer, and Stem() resolves it
        // through the cursor at each call.
        stem = writer.Chord(kChordX, {StemPlan{}}) + 24;
        EnableUndo(store.header, 1);
    }
    // Copies the used part of the stream only, so comparing two copies also catches a change in
    // the stream's length.
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    std::uint8_t* Stem()
    {
        return StaveStreamOf(GetScoreCursor(store.context, 0)->m_pStave) + stem;
    }
    // A click is a rectangle without size, in page coordinates. The x is 100 + 200 + 5 = 305, and
    // the y is 605 near the top of the stem's box or 625 near its bottom, which chooses the side
    // for a mark that can stand on either.
    static LRect At(bool below)
    {
        const int x = kStaveLeft + kChordX + 5;
        const int y = kStaveTop + (below ? 25 : 5);
        return {x, y, x, y};
    }

    TestScore store;
    // Built from the header and context inside store, so store has to stay declared before it:
    // members are constructed in the order of declaration.
    CScore score;
    RecordingMidiLink midi;
    int stem = 0;
};

} // namespace

TEST(StemMarkTool, TheTableGivesEachToolItsMark)
{
    struct Row {
        int nTool;
        int nKind;
        int nValue;
    };
    // The two tremolo rows are the ends of the run 16443 to 16446, whose value is the stroke
    // count. The last two rows are numbers among the mark tools that have no mark, for which both
    // kind and value are 0.
    const Row rows[] = {
        {16432, SMK_DOTS, 1},
        {16433, SMK_DOTS, 2},
        {16434, SMK_STACCATO, 0},
        {16435, SMK_TENUTO, 0},
        {16437, SMK_ACCENT, 0},
        {16438, SMK_SOFT_ACCENT, 0},
        {16439, SMK_FERMATA, 0},
        {16441, SMK_MORDENT, 0},
        {16442, SMK_INVERTED_MORDENT, 0},
        {16443, SMK_TREMOLO, 1},
        {16446, SMK_TREMOLO, 4},
        {16548, SMK_TURN, 0},
        {16549, SMK_DOWN_BOW, 0},
        {16550, SMK_UP_BOW, 0},
        {16436, 0, 0},
        {16440, 0, 0},
    };
    for (const Row& row : rows) {
        const StemMarkTool mark = LookupStemMarkTool(row.nTool);
        EXPECT_EQ(mark.nKind, row.nKind) << row.nTool;
        EXPECT_EQ(mark.nValue, row.nValue) << row.nTool;
    }
}

TEST(StemMarkTool, EachModeSetsTheMarkAndUndoGivesTheStaveBack)
{
    // Stem bytes: 17 dots, 21 articulations, 25 fermata and bowing, 26 tremolo.
    struct Row {
        const char* szName;
        std::uint32_t dwMode;
        int nTool;
        bool bBelow;
        // Both maps go from a byte's offset in the stem record to its value. Bytes named in
        // neither are not checked one by one, only through the comparison after the undo.
        std::map<int, int> before;
        std::map<int, int> after;
    };
    // The staccato below adds 0xC0 to the tenuto's 0x20, giving 0xE0. The change row drops the
    // tenuto and the low bits of byte 26 (0xC2 becomes 0xC0) while setting the fermata's 0x02 in
    // byte 25. The delete row clears 0x40 from 0x42, so the fermata beside the up bow stays.
    const Row rows[] = {
        {"insert a tenuto above", kModeInsert, 16435, false, {}, {{21, 0x20}}},
        {"insert a staccato below keeps the tenuto",
         kModeInsert,
         16434,
         true,
         {{21, 0x20}},
         {{21, 0xE0}}},
        {"insert a double dot", kModeInsert, 16433, false, {}, {{17, 2}}},
        {"insert three tremolo strokes", kModeInsert, 16445, false, {}, {{26, 0x03}}},
        {"change leaves the fermata alone",
         kModeChange,
         16439,
         false,
         {{21, 0x20}, {26, 0xC2}},
         {{21, 0}, {25, 0x02}, {26, 0xC0}}},
        {"delete by group takes the up bow off",
         kModeDeleteGroup,
         16550,
         false,
         {{25, 0x42}},
         {{25, 0x02}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        MarkedScore s;
        for (const auto& [at, value] : row.before)
            s.Stem()[at] = static_cast<std::uint8_t>(value);
        // Taken after the starting bytes are poked in, since those writes bypass the journal and
        // undo must lead back to this state.
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        CEditModeScope mode(row.dwMode);
        EXPECT_EQ(ToolStemMark(s.score, row.nTool, MarkedScore::At(row.bBelow)), 2);
        for (const auto& [at, value] : row.after)
            EXPECT_EQ(s.Stem()[at], value) << "byte " << at;
        // Without this check, a tool that did nothing would satisfy the undo comparison below.
        EXPECT_NE(s.StaveBytes(), stave);
        ASSERT_NE(Undo(s.store.header, nullptr), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
    }
}

TEST(StemMarkTool, AClickThatMarksNothingLeavesNoJournalEntry)
{
    struct Row {
        const char* szName;
        std::uint32_t dwMode;
        int nTool;
        LRect rect;
    };
    // The second and third rows click on the stem itself, so their 0 comes from the mode or the
    // tool and not from a miss. The first row uses a mode and tool that do mark a stem, so there
    // the miss is the cause.
    const LRect onTheStem = MarkedScore::At(false);
    const Row rows[] = {
        {"no stem under the point",
         kModeInsert,
         16435,
         {kStaveLeft + 900, kStaveTop + 5, kStaveLeft + 900, kStaveTop + 5}},
        {"edit shape sets no mark", kModeEditShape, 16435, onTheStem},
        {"a tool of no mark", kModeInsert, 16440, onTheStem},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        MarkedScore s;
        s.Stem()[16] = 4;
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        CEditModeScope mode(row.dwMode);
        EXPECT_EQ(ToolStemMark(s.score, row.nTool, row.rect), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
        EXPECT_EQ(CanUndo(s.store.header), 0);
    }
    // A multi-measure rest takes no mark.
    MarkedScore s;
    // Differs from the 4 used in the rows above by the high bit alone, which is what makes the
    // tool refuse the stem.
    s.Stem()[16] = 0x84;
    CEditModeScope mode(kModeInsert);
    EXPECT_EQ(ToolStemMark(s.score, 16435, MarkedScore::At(false)), 0);
    EXPECT_EQ(CanUndo(s.store.header), 0);
}

TEST(StemMarkTool, APaletteClickReachesTheToolThroughTheDispatch)
{
    MarkedScore s;
    CEditModeScope mode(kModeInsert);
    LRect rect = MarkedScore::At(false);
    EXPECT_EQ(DispatchTool(s.score, 16437, rect, ToolViewExtras{}), 2);
    // The stem carries what the store's own mark operation gives it.
    MarkedScore direct;
    const LRect at = MarkedScore::At(false);
    ASSERT_EQ(AddStemMark(direct.store.context, {at.left, at.top}, SMK_ACCENT, 0), 1);
    // Checked before the comparison, because two stems left without a mark would also be equal.
    EXPECT_NE(s.Stem()[21], 0);
    EXPECT_EQ(s.Stem()[21], direct.Stem()[21]);
    EXPECT_NE(CanUndo(s.store.header), 0);
}
