// The drag of a system's marked chords in Edit Shape mode: what a press
// collects, the orders of moving left and right, the moves held back
// together, the settling of every chord exactly once at the drop, and the
// one undoable edit from press to drop, over seeded systems of one to four
// staves with chords joined across staves by arpeggios.

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "selection/shape_kinds.h"
#include "selection/selection_page.h"
#include "selection/stave_checks.h"
#include "store/records/chord_records.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Builds small systems of staves in a test score and drives the score's drag tracker through
// Begin, Move and Drop with page coordinates, then reads the chord boxes, the stream order and the
// undo journal. Chords are told apart by a number kept in byte 17 of their record, so a chord can
// be followed after records have changed places in the stream. Staves are written through cursor 0
// and inspected through cursor 1. A recorder placed in front of the score's layout notes which
// chords are laid out and in what order. Hand-made systems check exact positions and orders;
// seeded random ones check the general rules.
constexpr int kTrackerStaveLeft = 100;

int TrackerStaveTop(int stave)
{
    // Staves are 200 apart and 80 high, so stave 0 covers y 200 to 280 and stave 1 begins at 400.
    return 200 + 200 * stave;
}

// A chord by its stave and the number it carries in its kept byte.
using ChordId = std::pair<int, int>;

// Records every chord laid out again, which settling does once per chord,
// and leaves the layout itself to the placement installed before.
class CSettleRecorder : public IScorePlacement
{
public:
    // Installing the recorder yields the placement that was active, which each override forwards
    // to and the destructor puts back. The calls go through that pointer unchecked, so a placement
    // must be installed already. Recorders that overlap have to end in the reverse order of their
    // making, as locals do. The tests create theirs after the staves are built, which keeps
    // layouts done while building out of the list.
    CSettleRecorder() : m_pPrevious(SetScorePlacement(this)) {}
    ~CSettleRecorder() override { SetScorePlacement(m_pPrevious); }
    // A copy would put the previous placement back in its own destructor and so cut off the
    // original while that is still recording.
    CSettleRecorder(const CSettleRecorder&) = delete;
    CSettleRecorder& operator=(const CSettleRecorder&) = delete;

    int PlaceTempoMark(IScoreHost& score, int cursor, int offset, int x, bool staveX) override
    {
        return m_pPrevious->PlaceTempoMark(score, cursor, offset, x, staveX);
    }
    int PlaceChordDiagram(IScoreHost& score, int cursor, int offset, int x, bool noShift,
                          bool makeStaveRelative) override
    {
        return m_pPrevious->PlaceChordDiagram(score, cursor, offset, x, noShift, makeStaveRelative);
    }
    int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset) override
    {
        return m_pPrevious->PlaceMarkSymbol(score, tag, offset);
    }
    int LayoutNoteColumn(IScoreHost& score, int chord, int mode, int cursor,
                         int flagPosition) override
    {
        // The chord is noted before the layout is passed on, while its offset still names the
        // record the caller meant. The stave comes from the cursor given, so a chord is booked
        // under the stave that cursor stands on.
        if (const std::uint8_t* record = StaveBytes(score, cursor, chord))
            m_aSettled.emplace_back(GetStaveIndex(score.GetContext(), cursor), record[17]);
        return m_pPrevious->LayoutNoteColumn(score, chord, mode, cursor, flagPosition);
    }

    // Kept in call order with repeats left in: tests compare it as it stands to check the order,
    // or sorted to check that no chord was settled twice.
    std::vector<ChordId> m_aSettled;

private:
    IScorePlacement* m_pPrevious;
};

void Mark(std::uint8_t* record, bool on = true)
{
    // Touches the one selection bit in the flag byte and leaves the other flags as they are.
    record[5] = static_cast<std::uint8_t>(on ? record[5] | kObjSelected : record[5] & ~kObjSelected);
}

// One system of one to four staves on the page, each 2200 wide and 80 high
// at y 200, 400, ...; Edit Shape armed.
struct TrackedSystem {
    // The store has to stay declared ahead of the score, because the score is built from the
    // store's header and context and members are initialised in order of declaration.
    TestScore store;
    CScore score{store.header, store.context};
    int staves;

    explicit TrackedSystem(int staveCount)
        : store(ScoreShape{.staves = staveCount}), staves(staveCount)
    {
        GiveStaffTables(store, staves);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        // The bottom edge lies 100 below where one further stave would begin: 500 for one stave,
        // 700 for two. The repaint expected after a drop is this box.
        GetScoreCursor(store.context, 0)->m_pSystem->m_rcSystem =
            Box(kTrackerStaveLeft, 100, 2300, TrackerStaveTop(staves) + 100);
        for (int stave = 0; stave < staves; ++stave) {
            StaveWriter w = Select(stave);
            const int y = TrackerStaveTop(stave);
            GetStaveHeader(store.context, 0)->m_rcStaff = Box(kTrackerStaveLeft, y, 2300, y + 80);
            // Record boxes are relative to the stave, unlike the staff box set just above, which
            // is in page units. The clef at x 10 comes ahead of the chords the tests add.
            w.Record(OT_CLEF, Box(10, 0, 30, 80));
        }
        Select(0);
        score.m_ShapeState.m_nState = kShapeArmed;
    }
    // Moves cursor 0 and returns a writer bound to that cursor, not to a stave number. The tests
    // therefore finish writing one stave before they select the next.
    StaveWriter Select(int stave)
    {
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, stave));
        return StaveWriter(store.context, 0);
    }
    // The stave's block, through cursor 1, which the tracker leaves alone.
    std::uint8_t* Block(int stave)
    {
        EXPECT_TRUE(store.SelectStave(1, 0, 0, 0, stave));
        return GetScoreCursor(store.context, 1)->m_pStave;
    }
    std::vector<std::vector<std::uint8_t>> AllBytes()
    {
        std::vector<std::vector<std::uint8_t>> all;
        for (int stave = 0; stave < staves; ++stave)
            all.push_back(staveBytes(Block(stave)));
        return all;
    }
    // Every stave's bytes with the records' marks cleared: marks are never
    // journaled, so undo gives back everything but them.
    std::vector<std::vector<std::uint8_t>> UnmarkedBytes()
    {
        // The marks are cleared in copied bytes, so the score's own selection is untouched and a
        // drag can go on after a snapshot.
        std::vector<std::vector<std::uint8_t>> all = AllBytes();
        for (std::vector<std::uint8_t>& bytes : all) {
            // The copy begins with the stave header, and the records follow it.
            std::uint8_t* stream = bytes.data() + kStaveHeaderSize;
            const int used = StaveHeaderOf(bytes.data())->m_nUsed;
            // Byte 4 of a record is its size, which is also the step to the next one. A size under
            // 8 ends the walk; a zero would otherwise keep it on the same record for good.
            for (int at = 0; at < used && stream[at + 4] >= 8; at += stream[at + 4])
                Mark(stream + at, false);
        }
        return all;
    }
    // Lays every chord out as settling lays it out, so that a chord settled
    // at its place keeps its x.
    void LayOutChords()
    {
        for (int stave = 0; stave < staves; ++stave) {
            Select(stave);
            std::vector<int> chords;
            // The offsets are gathered before the first layout runs, so the walk does not pass
            // over records that a layout is rewriting. This relies on a layout leaving the offsets
            // of the chords after it as they were.
            ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
                if (IsChordTag(record))
                    chords.push_back(at);
                return true;
            });
            for (const int chord : chords)
                EXPECT_GE(score.LayoutNoteColumn(chord, 4, 0, 0), 0);
        }
        Select(0);
    }
    // Calls visit(offset, record) for the stave's records in stream order.
    template <typename Visit> void Walk(int stave, Visit&& visit)
    {
        std::uint8_t* block = Block(stave);
        const int used = StaveHeaderOf(block)->m_nUsed;
        std::uint8_t* stream = StaveStreamOf(block);
        for (int at = 0; at < used && stream[at + 4] >= 8; at += stream[at + 4])
            visit(at, stream + at);
    }
    // The chord carrying `id`: its box.
    SRect ChordBox(int stave, int id)
    {
        // Without a chord of that id the box stays all zero, so a comparison with a real position
        // fails instead of reading a stray record. Ids need to be unique within a stave, since a
        // later match would replace an earlier one.
        SRect box{};
        Walk(stave, [&](int, std::uint8_t* record) {
            if (IsChordTag(record) && record[17] == id)
                box = reinterpret_cast<VovObject*>(record)->m_rcBox;
        });
        return box;
    }
    // The chords' ids in stream order.
    std::vector<int> ChordOrder(int stave)
    {
        std::vector<int> ids;
        Walk(stave, [&](int, std::uint8_t* record) {
            if (IsChordTag(record))
                ids.push_back(record[17]);
        });
        return ids;
    }
    // Page point of stave-relative (x, y) in the stave.
    static SPoint Page(int stave, int x, int y)
    {
        // For example, (205, 10) in stave 0 is the page point (305, 210), just inside a chord
        // written at x 200.
        return {kTrackerStaveLeft + x, TrackerStaveTop(stave) + y};
    }
};

// A one-note chord at x carrying `id`; marked when asked.
int PlainChord(StaveWriter& w, int x, int id, bool marked)
{
    // The mark goes on the chord record itself, not on its stem. The returned offset holds only
    // until records in front of it move.
    const int chord = w.Chord(x, {StemPlan{}});
    w.At(chord)[17] = static_cast<std::uint8_t>(id);
    if (marked)
        Mark(w.At(chord));
    return chord;
}

// A one-note chord at x carrying `id` whose arpeggio (its own id) joins it
// to the chord of the same arpeggio in stave `upper` + 1.
int ArpeggioChord(StaveWriter& w, int x, int id, int arpeggioId, int upper, bool marked)
{
    // The group is written part by part, chord, arpeggio, stem, note, because the arpeggio has to
    // stand inside the chord's group. Both halves of a pair must be given the same arpeggio id and
    // the same `upper`: a pair over staves 0 and 1 passes 0 for each half, and each then names
    // staves 0 to 1.
    const int chord = w.Record(OT_VRTE, Box(x, 0, x + 12, 40));
    w.At(chord)[16] = 1;
    w.At(chord)[17] = static_cast<std::uint8_t>(id);
    const int arpeggio = w.Record(OT_ARPG, Box(x - 10, 0, x - 2, 40));
    auto* record = reinterpret_cast<ArpeggioRecord*>(w.At(arpeggio));
    record->m_wId = static_cast<std::uint16_t>(arpeggioId);
    record->m_bFirstStave = static_cast<std::uint8_t>(upper);
    record->m_bLastStave = static_cast<std::uint8_t>(upper + 1);
    const int stem = w.Record(OT_STEM, Box(x, 0, x + 10, 30));
    // The shift binds before the or, giving the stem direction plus 0x10: one head in the upper
    // four bits, matching the single note that follows.
    reinterpret_cast<StemRecord*>(w.At(stem))->m_bShape = kStemUp | 1 << 4;
    w.At(w.Record(OT_NOTE))[9] = 132;
    if (marked)
        Mark(w.At(chord));
    return chord;
}

// "" when the chords and the other records that carry an x (not the parts
// of a chord) follow one another by x in the stave's stream.
std::string CheckXOrder(TrackedSystem& s, int stave)
{
    // Parts of a chord are skipped because they may lie left of their chord, as an arpeggio does,
    // and would be reported wrongly. Equal x values pass. The text names the first fault alone,
    // while the comparison goes on from record to record.
    std::string fault;
    int last = -1;
    int lastAt = -1;
    s.Walk(stave, [&](int at, std::uint8_t* record) {
        if (IsChordGroupPart(record) || IsContinuation(record) || IsTag(record, "sbeg") ||
            IsTag(record, "send"))
            return;
        const auto* object = reinterpret_cast<const VovObject*>(record);
        const int x = object->m_rcBox.left + object->m_nAnchorDx;
        if (x < last && fault.empty())
            fault = "the record at " + std::to_string(at) + " (x " + std::to_string(x) +
                    ") stands after the one at " + std::to_string(lastAt) + " (x " +
                    std::to_string(last) + ")";
        last = x;
        lastAt = at;
    });
    return fault;
}

// The chords stand at 200, 400, 600 and 800 with dynamics at 300, 500, 700 and 900. A drag of 150
// takes each chord over the mark that follows it, 200 to 350 past 300, but not as far as the next
// chord's old place at 400. Taking the rightmost first means each chord moves towards room that
// the one ahead has already left.
TEST(DragTracker, MarkedChordsOfOneStaffDraggedRightMoveAndSettleRightmostFirst)
{
    TrackedSystem s(1);
    StaveWriter w = s.Select(0);
    for (int n = 0; n < 4; ++n) {
        PlainChord(w, 200 + 200 * n, n + 1, true);
        w.Record(OT_DYNS, Box(300 + 200 * n, 50, 320 + 200 * n, 60));
    }
    CSettleRecorder settled;
    const SPoint down = TrackedSystem::Page(0, 205, 10);
    LRect rect{};
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, &rect));
    EXPECT_EQ(s.score.m_DragTracker.OrderRight(), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(s.score.m_DragTracker.OrderLeft(), (std::vector<int>{0, 1, 2, 3}));
    // The chords span 200 to 812 in the stave; adding the stave's left edge of 100 gives 300 to
    // 912.
    EXPECT_EQ(Edges(rect), (std::vector<int>{300, 200, 912, 240})) << "the chords' boxes on the page";

    LRect moved{};
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x + 150, down.y, &moved, nullptr));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(s.ChordBox(0, n + 1).left, 350 + 200 * n) << "chord " << n + 1;
    s.score.m_DragTracker.Drop(s.score, down.x + 150, &moved, nullptr);
    EXPECT_EQ(Edges(moved), (std::vector<int>{100, 100, 2300, 500})) << "the system is repainted";
    EXPECT_EQ(settled.m_aSettled, (std::vector<ChordId>{{0, 4}, {0, 3}, {0, 2}, {0, 1}}));
    EXPECT_EQ(CheckXOrder(s, 0), "") << "each chord now plays after the dynamics it passed";
    EXPECT_FALSE(s.score.m_DragTracker.HoldsItems());
    EXPECT_EQ(s.score.m_ShapeState.m_nState, kShapeArmed);
    EXPECT_EQ(s.score.m_ShapeState.m_nHeldObject, -1);
    EXPECT_EQ(s.score.m_nPendingEdit, 0) << "the edit was committed";
}

TEST(DragTracker, MarkedChordsInThreeStavesDraggedLeftMoveTheFirstOfEachStaveFirst)
{
    TrackedSystem s(3);
    // Stave n holds n + 2 marked chords; the top stave's ids are 1.., the
    // middle's 11.., the bottom's 21...
    for (int stave = 0; stave < 3; ++stave) {
        StaveWriter w = s.Select(stave);
        for (int n = 0; n < stave + 2; ++n)
            PlainChord(w, 300 + 200 * n, 10 * stave + n + 1, true);
    }
    CSettleRecorder settled;
    const SPoint down = TrackedSystem::Page(0, 305, 10);
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr));
    const CDragTracker& tracker = s.score.m_DragTracker;
    EXPECT_EQ(tracker.MinStaff(), 0);
    EXPECT_EQ(tracker.MaxStaff(), 2);
    // Items: top 0..1, middle 2..4, bottom 5..8.
    EXPECT_EQ(tracker.OrderLeft(), (std::vector<int>{0, 2, 5, 1, 3, 6, 4, 7, 8}));
    // The same rounds counted from the end of each stave and from the bottom stave up: 8, 4, 1,
    // then 7, 3, 0, then 6, 2, then 5.
    EXPECT_EQ(tracker.OrderRight(), (std::vector<int>{8, 4, 1, 7, 3, 0, 6, 2, 5}));

    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x - 100, down.y, nullptr, nullptr));
    for (int stave = 0; stave < 3; ++stave)
        EXPECT_EQ(s.ChordBox(stave, 10 * stave + 1).left, 200) << "stave " << stave;
    s.score.m_DragTracker.Drop(s.score, down.x - 100, nullptr, nullptr);
    EXPECT_EQ(settled.m_aSettled,
              (std::vector<ChordId>{{0, 1}, {1, 11}, {2, 21}, {0, 2}, {1, 12}, {2, 22}, {1, 13},
                                    {2, 23}, {2, 24}}));
}

// Stave 0 holds chord 1 at 600, joined by arpeggio 7 to chord 2 at 600 in
// stave 1; stave 1 also holds chord 3 at 900, with dynamics in between
// that a drag to the left passes.
struct CrossStaffPair : TrackedSystem {
    // Chord 3 is marked whatever the arguments, so a drag has an ordinary chord beside the pair.
    // Dragged left by 200, the pair goes from 600 to 400 past the marks at 520 and 450, and chord
    // 3 goes from 900 to 700 past the one at 800.
    CrossStaffPair(bool upperMarked, bool lowerMarked) : TrackedSystem(2)
    {
        StaveWriter lower = Select(1);
        lower.Record(OT_DYNS, Box(450, 50, 470, 60));
        lower.Record(OT_DYNS, Box(520, 50, 540, 60));
        ArpeggioChord(lower, 600, 2, 7, 0, lowerMarked);
        lower.Record(OT_DYNS, Box(800, 50, 820, 60));
        PlainChord(lower, 900, 3, true);
        StaveWriter upper = Select(0);
        ArpeggioChord(upper, 600, 1, 7, 0, upperMarked);
    }
};

// Two items are expected in each row: the joined pair counts as one, whichever half carries the
// mark, and chord 3 is the other. Collecting both halves would move and settle the pair twice.
TEST(DragTracker, AChordJoinedAcrossStavesIsOneItemAndItsPartnerMovesWithIt)
{
    struct Row {
        const char* name;
        bool upperMarked;
        bool lowerMarked;
        std::size_t items;
    };
    const Row rows[] = {
        {"both halves marked: collected once", true, true, 2},
        {"only the upper half marked: it carries the lower", true, false, 2},
        {"only the lower half marked: it carries the upper", false, true, 2},
    };
    for (const Row& row : rows) {
        CrossStaffPair s(row.upperMarked, row.lowerMarked);
        CSettleRecorder settled;
        const SPoint down = TrackedSystem::Page(0, 605, 10);
        ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr)) << row.name;
        EXPECT_EQ(s.score.m_DragTracker.Items().size(), row.items) << row.name;
        ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x - 200, down.y, nullptr, nullptr))
            << row.name;
        EXPECT_EQ(s.ChordBox(0, 1).left, 400) << row.name;
        EXPECT_EQ(s.ChordBox(1, 2).left, 400) << row.name << ": the partner moves along";
        EXPECT_EQ(s.ChordBox(1, 3).left, 700) << row.name;
        s.score.m_DragTracker.Drop(s.score, down.x - 200, nullptr, nullptr);
        // Sorted because only the set and the absence of repeats matter here; a chord settled
        // twice would still show up as an extra entry.
        std::vector<ChordId> once = settled.m_aSettled;
        std::sort(once.begin(), once.end());
        EXPECT_EQ(once, (std::vector<ChordId>{{0, 1}, {1, 2}, {1, 3}}))
            << row.name << ": every chord settled exactly once";
        for (int stave : {0, 1}) {
            EXPECT_EQ(CheckXOrder(s, stave), "") << row.name << ", stave " << stave;
            EXPECT_EQ(checkStream(s.Block(stave)), "") << row.name << ", stave " << stave;
        }
    }
}

// Only the upper stave has a barline, so the lower chord could follow the second move by itself.
// Both must stay at 400, or chords that stood together would drift apart. Move still returns true
// for such a refused step, so its result alone does not tell that the chords ended up elsewhere.
TEST(DragTracker, AMoveHeldBackByANeighbourLeavesEveryChordWhereItWas)
{
    TrackedSystem s(2);
    StaveWriter upper = s.Select(0);
    PlainChord(upper, 300, 1, true);
    upper.Barline(500);
    StaveWriter lower = s.Select(1);
    PlainChord(lower, 300, 2, true);
    const SPoint down = TrackedSystem::Page(0, 305, 10);
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr));
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x + 100, down.y, nullptr, nullptr));
    ASSERT_EQ(s.ChordBox(0, 1).left, 400);
    ASSERT_EQ(s.ChordBox(1, 2).left, 400);

    // The upper chord would run into the barline at 500.
    LRect rect{};
    EXPECT_TRUE(s.score.m_DragTracker.Move(s.score, down.x + 250, down.y, &rect, nullptr));
    EXPECT_EQ(s.ChordBox(0, 1).left, 400) << "back where this move found it";
    EXPECT_EQ(s.ChordBox(1, 2).left, 400) << "the free chord too";
    EXPECT_FALSE(rect.IsEmpty()) << "what moved and came back is repainted";

    // From the last point that held, 100 right of the press, to 50 left of it is a step of -150,
    // and 400 - 150 gives 250. Measured from the refused point at 250 right, the step would be
    // -300 and the chords would land at 100.
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x - 50, down.y, nullptr, nullptr));
    EXPECT_EQ(s.ChordBox(0, 1).left, 250) << "moved from the last point that held";
    EXPECT_EQ(s.ChordBox(1, 2).left, 250);
    s.score.m_DragTracker.Drop(s.score, down.x - 50, nullptr, nullptr);
}

// The grace chord goes from 260 to 360 and the ordinary one from 300 to 400, so both pass the
// dynamics at 340. They settle rightmost first, just as ordinary chords do.
TEST(DragTracker, AMarkedGraceChordIsDraggedAndSettledWithTheOthers)
{
    TrackedSystem s(1);
    StaveWriter w = s.Select(0);
    const int grace = w.Chord(260, {StemPlan{}}, true);
    w.At(grace)[17] = 1;
    Mark(w.At(grace));
    PlainChord(w, 300, 2, true);
    w.Record(OT_DYNS, Box(340, 50, 360, 60));
    CSettleRecorder settled;
    const SPoint down = TrackedSystem::Page(0, 305, 10);
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr));
    EXPECT_EQ(s.score.m_DragTracker.Items().size(), 2U);
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x + 100, down.y, nullptr, nullptr));
    EXPECT_EQ(s.ChordBox(0, 1).left, 360);
    EXPECT_EQ(s.ChordBox(0, 2).left, 400);
    s.score.m_DragTracker.Drop(s.score, down.x + 100, nullptr, nullptr);
    EXPECT_EQ(settled.m_aSettled, (std::vector<ChordId>{{0, 2}, {0, 1}}));
    EXPECT_EQ(CheckXOrder(s, 0), "") << "both now play after the dynamics mark";
}

TEST(DragTracker, AMoveOfOnlyYDoesNothing)
{
    TrackedSystem s(1);
    StaveWriter w = s.Select(0);
    PlainChord(w, 300, 1, true);
    const SPoint down = TrackedSystem::Page(0, 305, 10);
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr));
    // Taken after Begin, so the comparison covers the move alone and not what the press may have
    // written.
    const auto before = s.AllBytes();
    LRect rect{};
    EXPECT_FALSE(s.score.m_DragTracker.Move(s.score, down.x, down.y + 40, &rect, nullptr));
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(s.AllBytes(), before);
}

// The two moves cancel out, yet the drop may not treat the drag as if nothing had happened: the
// four chords are still settled, and the edit opened at the press is closed as one that Undo can
// find.
TEST(DragTracker, DraggedBackToThePressPointStillSettlesAndCommitsOneEdit)
{
    TrackedSystem s(2);
    for (int stave : {0, 1}) {
        StaveWriter w = s.Select(stave);
        PlainChord(w, 300, 10 * stave + 1, true);
        PlainChord(w, 600, 10 * stave + 2, true);
    }
    s.Select(0);
    // The baseline is set once the chords are written and before the press, so that the drag is
    // the edit Undo meets.
    ASSERT_EQ(InitUndoBaseline(s.store.header), 1);
    SetUndoGate(s.store.header, 0);
    CSettleRecorder settled;
    const SPoint down = TrackedSystem::Page(0, 305, 10);
    ASSERT_TRUE(s.score.m_DragTracker.Begin(s.score, down.x, down.y, nullptr));
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x + 80, down.y, nullptr, nullptr));
    ASSERT_TRUE(s.score.m_DragTracker.Move(s.score, down.x, down.y, nullptr, nullptr));
    s.score.m_DragTracker.Drop(s.score, down.x, nullptr, nullptr);
    EXPECT_EQ(settled.m_aSettled.size(), 4U) << "each chord settled";
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
    EXPECT_EQ(Undo(s.store.header, nullptr), UA_SYSTEM_GROUP) << "one edit of the system";
}

// The marks lie in stave 1 while cursor 0 stands on stave 0, so the search has to look beyond the
// current stave and then bring the cursor back. The unmarked chord shows that a chord's presence
// is not enough to collect it.
TEST(DragTracker, MarksOnlyOnRecordsThatAreNotChordsCollectNothing)
{
    TrackedSystem s(2);
    StaveWriter w = s.Select(1);
    PlainChord(w, 300, 1, false);
    Mark(w.At(w.Record(OT_DYNS, Box(400, 50, 420, 60))));
    Mark(w.At(w.Barline(500)));
    s.Select(0);
    LRect rect{};
    EXPECT_FALSE(s.score.m_DragTracker.Begin(s.score, 500, 210, &rect));
    EXPECT_FALSE(s.score.m_DragTracker.HoldsItems());
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(s.score.m_nPendingEdit, 0) << "the edit was rolled back";
    EXPECT_EQ(GetStaveIndex(s.store.context, 0), 0) << "cursor 0 back on its staff";
}

// Seeded systems: chords at every 150 units with dynamics between (no
// barlines, which undo lays out again), some joined across neighbouring
// staves, a random set marked, dragged along a
// random path and dropped, again and again.
struct ModelSystem : TrackedSystem {
    std::mt19937 random;
    // Every chord's id by stave, and each joined chord's partner.
    std::map<ChordId, ChordId> partners;

    ModelSystem(int staveCount, unsigned seed) : TrackedSystem(staveCount), random(seed)
    {
        int arpeggio = 1;
        // Columns joined across staves n and n + 1, for each n.
        std::map<std::pair<int, int>, int> joined;
        // A column is joined with a chance of one in four, unless its upper chord already belongs
        // to a pair with the stave above; a chord is thus in one pair at most. The draw comes
        // first in the condition, so a number is used up for each column either way. One stave
        // yields no pairs.
        for (int upper = 0; upper + 1 < staves; ++upper)
            for (int column = 0; column < 12; ++column)
                if (Between(0, 3) == 0 && joined.count({upper, column}) == 0) {
                    joined[{upper, column}] = arpeggio;
                    joined[{upper + 1, column}] = arpeggio++;
                }
        for (int stave = 0; stave < staves; ++stave) {
            StaveWriter w = Select(stave);
            for (int column = 0; column < 12; ++column) {
                const int x = 100 + 150 * column;
                const int id = column + 1;
                // Having a joined chord above does not make this the lower half; the arpeggio ids
                // must match. If a column is joined over staves 0 and 1 and again over 2 and 3,
                // stave 2 sees a joined chord above it with another id and is the upper half of
                // its own pair. The count is tested before the lookup because indexing the map
                // would add an entry.
                if (const auto j = joined.find({stave, column}); j != joined.end()) {
                    // The pair's upper stave: the one with the same arpeggio above.
                    const bool lower = joined.count({stave - 1, column}) != 0 &&
                                       joined[{stave - 1, column}] == j->second;
                    const int upper = lower ? stave - 1 : stave;
                    ArpeggioChord(w, x, id, j->second, upper, false);
                    // Each half stores the other. They share one id because ids follow the column.
                    partners[{stave, id}] = {lower ? stave - 1 : stave + 1, id};
                } else {
                    PlainChord(w, x, id, false);
                }
                w.Record(OT_DYNS, Box(x + 60, 50, x + 70, 60));
            }
        }
        // Layout has to come before the baseline, so that the first undo returns to chords already
        // in their settled places.
        LayOutChords();
        EXPECT_EQ(InitUndoBaseline(store.header), 1);
        SetUndoGate(store.header, 0);
    }
    // The distribution's results may differ between standard libraries, so a seed repeats a system
    // only under the same one.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Marks a random set of chords (and some dynamics) afresh; the chords
    // that a drop must settle: the marked ones and their partners.
    std::vector<ChordId> MarkAfresh()
    {
        std::vector<ChordId> moving;
        for (int stave = 0; stave < staves; ++stave)
            Walk(stave, [&](int, std::uint8_t* record) {
                if (IsChordTag(record)) {
                    const bool on = Between(0, 2) == 0;
                    Mark(record, on);
                    if (on)
                        moving.emplace_back(stave, record[17]);
                } else if (IsTag(record, "dyns")) {
                    // Marked dynamics are decoys: they are left out of the returned list, so a
                    // drag that moved or settled them as items would be noticed.
                    Mark(record, Between(0, 4) == 0);
                }
            });
        // The partners are looked up from a copy, since appending to the list being walked could
        // invalidate the loop's iterators.
        const std::vector<ChordId> marked = moving;
        for (const ChordId& chord : marked)
            if (const auto p = partners.find(chord); p != partners.end())
                moving.push_back(p->second);
        // A pair with both halves marked puts each of them in twice. Sorting brings the repeats
        // together for removal and also lets the result be compared directly with the sorted list
        // of settled chords.
        std::sort(moving.begin(), moving.end());
        moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
        return moving;
    }
};

// The six drags of a system build on one another, each starting from what the redo before it
// restored. The fatal checks on the stream, undo and redo end the test at once, so later drags do
// not run on a damaged score.
TEST(DragTrackerModel, EveryDropSettlesEachChordOnceAndUndoesAsOneEdit)
{
    for (int staveCount = 1; staveCount <= 4; ++staveCount)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            ModelSystem s(staveCount, seed * 31U + static_cast<unsigned>(staveCount));
            for (int drag = 0; drag < 6; ++drag) {
                SCOPED_TRACE(std::to_string(staveCount) + " staves, seed " + std::to_string(seed) +
                             ", drag " + std::to_string(drag));
                const std::vector<ChordId> moving = s.MarkAfresh();
                const auto before = s.UnmarkedBytes();
                std::vector<std::vector<int>> orders;
                for (int stave = 0; stave < s.staves; ++stave)
                    orders.push_back(s.ChordOrder(stave));
                // Cursor 0 starts on a random stave, because what a press collects must not depend
                // on the stave selected at the time.
                s.Select(s.Between(0, s.staves - 1));

                CSettleRecorder settled;
                int x = s.Between(300, 1800);
                const int y = 210;
                const bool held = s.score.m_DragTracker.Begin(s.score, x, y, nullptr);
                ASSERT_EQ(held, !moving.empty());
                if (!held)
                    continue;
                for (int move = s.Between(1, 5); move > 0; --move) {
                    x += s.Between(-300, 300);
                    // The result is ignored, since a random step may be held back by a neighbour
                    // or have no sideways distance. The small change in y must make no difference.
                    s.score.m_DragTracker.Move(s.score, x, y + s.Between(-20, 20), nullptr, nullptr);
                }
                s.score.m_DragTracker.Drop(s.score, x, nullptr, nullptr);

                std::vector<ChordId> once = settled.m_aSettled;
                std::sort(once.begin(), once.end());
                EXPECT_EQ(once, moving) << "every marked chord and partner settled exactly once";
                for (int stave = 0; stave < s.staves; ++stave) {
                    ASSERT_EQ(checkStream(s.Block(stave)), "") << "stave " << stave;
                    EXPECT_EQ(CheckXOrder(s, stave), "") << "stave " << stave;
                    // Chords may pass dynamics but not each other, so the ids must read in the
                    // same order as before the press.
                    EXPECT_EQ(s.ChordOrder(stave), orders[stave])
                        << "stave " << stave << ": no chord passed another";
                }
                EXPECT_EQ(s.score.m_nPendingEdit, 0);
                // Taken between the drop and the undo, this is the state the redo has to bring
                // back byte for byte, apart from the marks.
                const auto after = s.UnmarkedBytes();
                ASSERT_EQ(Undo(s.store.header, nullptr), UA_SYSTEM_GROUP);
                ASSERT_EQ(s.UnmarkedBytes(), before) << "one undo gives back every stave";
                ASSERT_NE(Redo(s.store.header, nullptr), 0);
                ASSERT_EQ(s.UnmarkedBytes(), after);
            }
        }
}

} // namespace
