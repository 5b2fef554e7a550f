// Long seeded runs of chord drags and releases on a written stave: after
// every release the stream is well formed, every chord keeps its stems and
// heads right behind it, the two views' cursors still name their records,
// and one undo gives back the stave's bytes from before the press.

#include "layout/stave_records.h"
#include "selection/chord_settling.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "selection_page.h"
#include "stave_checks.h"
#include "store/records/chord_records.h"
#include "store/staff_row.h"
#include "store/undo_journal.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// The mark each dynamics record carries in its box's top, for telling them
// apart wherever they move.
int markOf(const std::uint8_t* record)
{
    return reinterpret_cast<const VovObject*>(record)->m_rcBox.top;
}

struct ModelStave : SelectionPage {
    StaveWriter writer = Select(0, 0);
    CStaffMetrics metrics;
    std::mt19937 random;

    explicit ModelStave(unsigned seed) : random(seed)
    {
        EXPECT_EQ(InitUndoBaseline(store.header), 1);
        SetUndoGate(store.header, 0);
        writer.Record(OT_CLEF, Box(10, 0, 30, 80));
        int mark = -60;
        for (int x = 100; x <= 1900; x += 150) {
            StemPlan stem;
            stem.notes = {NotePlan{130}, NotePlan{134}};
            writer.Chord(x, {stem});
            writer.Record(OT_DYNS, Box(x + 70, mark, x + 90, mark + 10));
            ++mark;
            if (x == 1000)
                writer.Barline(x + 100);
        }
        metrics = StaffMetricsOf(store.context, 0, nullptr);
        score.Interaction().Shape().m_nState = kShapeArmed;
        // The two views' cursors on two dynamics marks.
        for (int cursor : {1, 2})
            EXPECT_TRUE(store.SelectStave(cursor, 0, 0, 0, 0));
        GoToObject(store.context, 1, nthDynamics(1));
        GoToObject(store.context, 2, nthDynamics(9));
    }
    int nthDynamics(int n)
    {
        int found = -1;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (HasTag(record, "dyns") && n-- == 0) {
                found = at;
                return false;
            }
            return true;
        });
        return found;
    }
    // Puts the cursor back on the stave, on the dynamics mark it names.
    void Reseat(int cursor, int mark)
    {
        EXPECT_TRUE(store.SelectStave(cursor, 0, 0, 0, 0));
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (!HasTag(record, "dyns") || markOf(record) != mark)
                return true;
            GoToObject(store.context, cursor, at);
            return false;
        });
    }
    std::vector<int> chords()
    {
        std::vector<int> found;
        ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
            if (HasTag(record, "vrte"))
                found.push_back(at);
            return true;
        });
        return found;
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

TEST(ChordDragModel, EveryReleaseLeavesAWellFormedUndoableStave)
{
    for (unsigned seed : {1U, 2U, 3U}) {
        ModelStave s(seed);
        const int firstMark = markOf(GetCurrentObject(s.store.context, 1));
        const int secondMark = markOf(GetCurrentObject(s.store.context, 2));
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            const std::vector<int> chords = s.chords();
            const int chord = chords[s.between(0, static_cast<int>(chords.size()) - 1)];
            const SRect stem = reinterpret_cast<VovObject*>(s.writer.At(chord + 24))->m_rcBox;
            const std::vector<std::uint8_t> before = staveBytes(s.Stave(0, 0));

            int x = kPageLeft + stem.left + 5;
            const int y = StaveTop(0, 0) + 10;
            LRect redraw{};
            // A laid-out stem may reach over its neighbour's: the chord held
            // is the first whose stem holds the point.
            ASSERT_NE(ShapeHitTest(s.score, x, y, redraw, s.metrics), 0);
            ASSERT_EQ(s.score.Interaction().Shape().m_nKind, SHK_CHORD);
            bool clamped = false;
            for (int move = s.between(1, 4); move > 0; --move) {
                x += s.between(-200, 200);
                ShapeDrag(s.score, x, y, redraw, s.metrics, clamped);
            }
            int settled = s.score.Interaction().Shape().m_nHeldObject;
            s.score.Interaction().Shape().m_nHeldObject = -1;
            s.score.Interaction().Shape().m_nState = kShapeArmed;
            ASSERT_EQ(SettleDraggedChord(s.score, settled), 1);
            s.score.EndEdit(true);

            std::uint8_t* block = s.Stave(0, 0);
            ASSERT_EQ(checkStream(block), "");
            EXPECT_EQ(markOf(GetCurrentObject(s.store.context, 1)), firstMark);
            EXPECT_EQ(markOf(GetCurrentObject(s.store.context, 2)), secondMark);
            const std::vector<std::uint8_t> after = staveBytes(block);
            if (after == before)
                continue; // nothing moved: the edit was dropped
            ASSERT_NE(Undo(s.store.header, nullptr), 0);
            ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
            ASSERT_EQ(staveBytes(s.Stave(0, 0)), before);
            ASSERT_NE(Redo(s.store.header, nullptr), 0);
            ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
            ASSERT_EQ(staveBytes(s.Stave(0, 0)), after);
            // The journal puts the views' cursors where it recorded them;
            // they go back onto their marks for the next step.
            s.Reseat(1, firstMark);
            s.Reseat(2, secondMark);
        }
    }
}

} // namespace
