// Join Voices through the program's passes object: which neighbouring
// single-stem chords the pass marks, and the command that joins them with
// the distance the dialog gave.

#include "app/score_passes.h"
#include "dialogs/new_doc_dialog.h"
#include "pass_score.h"
#include "score_passes/join_voices_pass.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"

#include <optional>

namespace
{

constexpr std::uint8_t kQuarter = 4;
constexpr std::uint8_t kWhole = 2;

struct StemShape {
    std::uint8_t direction;
    bool rest;
    SRect box;
    std::uint8_t value = kQuarter;
};

StemPlan planOf(const StemShape& shape)
{
    StemPlan plan = shape.rest ? StemWithNotes({}, 0, shape.direction)
                               : StemWithNotes({130}, 0, shape.direction);
    plan.box = shape.box;
    plan.value = shape.value;
    return plan;
}

struct ScriptedDistance : IJoinVoicesDialog {
    std::optional<int> answer;
    std::optional<int> AskDistance(int) override { return answer; }
};

} // namespace

TEST(JoinVoicesPass, MarksOnlyPairsOfVoicesLeftApart)
{
    struct Row {
        const char* szName;
        StemShape first;
        StemShape second;
        int nStaffSpace;
        bool bMarked;
    };
    // Staff space 20: an overlap of 2 x 20 + 3 = 43 blocks a join. The
    // distance is 6.
    const Row rows[] = {
        {"two up stems never join", {kStemUp, false, {200, 0, 210, 30}},
         {kStemUp, false, {212, 0, 222, 30}}, 0, false},
        {"up and down within the distance", {kStemUp, false, {200, 0, 210, 30}},
         {kStemDown, false, {214, 40, 224, 70}}, 0, true},
        {"a rest beside a note", {kStemUp, false, {200, 0, 210, 30}},
         {kStemUp, true, {214, 0, 224, 30}}, 0, true},
        {"a whole note beside a note", {kStemUp, false, {200, 0, 210, 30}},
         {kStemUp, false, {214, 0, 224, 30}, kWhole}, 0, true},
        {"an overlap of 2 x space + 3 blocks", {kStemUp, false, {200, 0, 210, 50}},
         {kStemDown, false, {214, 7, 224, 50}}, 0, false},
        {"an overlap of 2 x space + 2 joins", {kStemUp, false, {200, 0, 210, 50}},
         {kStemDown, false, {214, 8, 224, 50}}, 0, true},
        {"beyond the distance", {kStemUp, false, {200, 0, 210, 30}},
         {kStemDown, false, {217, 40, 227, 70}}, 0, false},
        // With the recognition's staff space 40 the centres count: 40 apart
        // less 40 is 0.
        {"centres a staff space apart", {kStemUp, false, {200, 0, 210, 30}},
         {kStemDown, false, {240, 40, 250, 70}}, 40, true},
        {"centres further apart", {kStemUp, false, {200, 0, 210, 30}},
         {kStemDown, false, {250, 40, 260, 70}}, 40, false},
    };
    ASSERT_EQ(&ScorePasses(), &ProgramScorePasses()) << "the program's passes are installed";
    ASSERT_TRUE(ScorePasses().CanJoinVoices());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        PassScore s;
        StaveWriter writer = s.Writer();
        writer.Chord(row.first.box.left, {planOf(row.first)});
        writer.Chord(row.second.box.left, {planOf(row.second)});
        ScorePasses().JoinVoicesPass(s.score, 6, kJoinVoicesRule, row.nStaffSpace);
        int marked = 0;
        for (const auto& record : s.Records())
            marked += IsMarked(record.bytes) ? 1 : 0;
        EXPECT_EQ(marked, row.bMarked ? 4 : 0) << "both chords and both stems";
        EXPECT_TRUE(s.store.SelectStave(kWriteCursor, 0, 0, 0, 0));
        const ScoreCursor* cursor = GetScoreCursor(s.store.context, kWriteCursor);
        EXPECT_EQ((cursor->m_pStave[0] & kNodeSelected) != 0, row.bMarked);
        EXPECT_EQ((cursor->m_pSystem->m_abKept[0] & kHoldsSelection) != 0, row.bMarked);
        EXPECT_EQ((cursor->m_pPage->m_abKept[0] & kHoldsSelection) != 0, row.bMarked);
    }
}

TEST(JoinVoicesPass, AStemPairsOnlyOnceAndNeverAcrossStaves)
{
    PassScore s(ScoreShape{1, 1, 1, 2});
    StaveWriter first = s.Writer(0, 0, 0);
    // Three alternating stems close together: the first two pair, the third
    // finds its neighbour already marked.
    first.Chord(200, {planOf({kStemUp, false, {200, 0, 210, 30}})});
    first.Chord(212, {planOf({kStemDown, false, {212, 40, 222, 70}})});
    first.Chord(224, {planOf({kStemUp, false, {224, 0, 234, 30}})});
    // The first stem of the next stave pairs with nothing before it.
    StaveWriter second = s.Writer(0, 0, 1);
    second.Chord(236, {planOf({kStemDown, false, {236, 40, 246, 70}})});
    ScorePasses().JoinVoicesPass(s.score, 6, kJoinVoicesRule, 0);
    std::vector<bool> marks;
    for (const auto& stem : s.Tagged("stem", 0, 0, 0))
        marks.push_back(IsMarked(stem.bytes));
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(IsMarked(s.Tagged("stem", 0, 0, 1)[0].bytes));
}

// Edit > Join Voices with the distance 20 from the dialog: stems 4 wide
// standing 15 apart are marked by the pass and joined with that distance.
// The overlap rule of Vertical Alignment (widening each side by 2.25
// stems, 9 units) would have refused them.
TEST(JoinVoicesCommand, JoinsThePairsTheMarkingFoundWithTheSameDistance)
{
    RecordingMidiLink link;
    CEMFDoc doc;
    NewScoreSettings settings = StoredNewDocumentRecord();
    CreateFromNewDocDialog(doc, settings);
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, kWriteCursor);
    ASSERT_NE(SelectScorePart(context, kWriteCursor, 0), 0);
    ASSERT_NE(SelectPage(context, kWriteCursor, 0), 0);
    ASSERT_NE(SelectSystem(context, kWriteCursor, 0), 0);
    ASSERT_NE(SelectStave(context, kWriteCursor, 0), 0);
    StaveWriter writer(context, kWriteCursor);
    writer.Chord(400, {planOf({kStemUp, false, {400, 0, 404, 30}})});
    writer.Chord(419, {planOf({kStemDown, false, {419, 40, 423, 70}})});
    ScriptedDistance dialog;
    dialog.answer = 20;
    ASSERT_EQ(JoinVoices(doc, -1, kJoinVoicesRule, &dialog), 1);
    EXPECT_EQ(doc.m_nJoinDistance, 20);
    ASSERT_NE(SelectStave(context, kWriteCursor, 0), 0);
    int chords = 0;
    int stems = 0;
    std::uint8_t* stream = GetObjectStream(context, kWriteCursor);
    const int last = GetStaveHeader(context, kWriteCursor)->m_nLastObject;
    for (int at = 0; at <= last && RecordSizeOf(stream + at) > 0; at += RecordSizeOf(stream + at)) {
        if (HasTag(stream + at, "vrte")) {
            ++chords;
            stems = ChordView(stream + at).m_bStems & 0x0F;
        }
    }
    EXPECT_EQ(chords, 1) << "the two chords became one";
    EXPECT_EQ(stems, 2);
}
