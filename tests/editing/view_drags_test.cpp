// The score view's drag records over built systems: which presses begin a
// drag, the marked drag's step window and its commit or roll-back as one
// edit of the system, the limits of its lists, the lyric line's offsets and
// limits, and the title block's refusals and bounds.

#include "editing/box_drags.h"
#include "editing/header_drags.h"
#include "editing/note_drag.h"
#include "editing/tool_table.h"
#include "editing/editor_state.h"
#include "layout/stave_records.h"
#include "layout/tie_notes.h"
#include "store/stem_walks.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/score_fixture.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kStaffLeft = 100;
constexpr int kStaffHeight = 400;
// Both bits are needed for a press to begin a note drag: the press table further down shows
// kModeChange alone, and kModeEditShapeKeys with insert mode, being refused.
constexpr std::uint32_t kChangeWithNotes = kModeChange | kModeEditShapeKeys;

// Page y of a staff's top line: 200 for stave 0, 1200 for stave 1. With staves 400 high, that
// leaves 600 units between one staff's bottom and the next one's top.
int StaffTop(int stave)
{
    return 200 + 1000 * stave;
}

// Narrows to the 16-bit edges of a record's box without a check, so the callers must keep their
// coordinates within -32768..32767.
SRect Box(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// Sets the flag in the record in place, so the stream's length and the offsets held by a test stay
// as they are.
void Mark(std::uint8_t* record)
{
    RecordHeaderOf(record).m_bFlags |= kObjSelected;
}

// One system of staves 400 units high, 1000 apart from y 200.
struct DragSystem {
    // Must stay declared before `score`, which is constructed from its header and context, and
    // before the lookup, whose lambda hands out `score`.
    TestScore store;
    CScore score{store.header, store.context};
    int staves;
    // The store's note moves reach the score through its version.
    ScoreHostLookup m_Previous =
        SetScoreHostLookup([this](ScoreContext*) -> IScoreHost* { return &score; });

    // Each stave gets its page rectangle and a clef at its start. The clef's box is relative to
    // the staff, while m_rcStaff is in page units.
    explicit DragSystem(int count, ScoreShape shape = {}) : store(withStaves(shape, count)), staves(count)
    {
        GiveStaffTables(store, staves);
        for (int s = 0; s < staves; ++s) {
            Select(s);
            GetStaveHeader(store.context, 0)->m_rcStaff =
                Box(kStaffLeft, StaffTop(s), 2300, StaffTop(s) + kStaffHeight);
            StaveWriter(store.context, 0).Record(OT_CLEF, Box(10, 0, 30, 80));
        }
        // The loop leaves cursor 0 on the last stave; the tests expect to start on the first.
        Select(0);
    }
    // The installed lookup captures `this`, so it has to be replaced before the object goes away.
    ~DragSystem() { SetScoreHostLookup(m_Previous); }
    // A copy would leave the lookup pointing at the source object, and both destructors would put
    // the previous lookup back.
    DragSystem(const DragSystem&) = delete;
    DragSystem& operator=(const DragSystem&) = delete;
    // Static because it runs while `store` is being initialised, before the object has usable
    // members. It overrides whatever stave count the shape came with.
    static ScoreShape withStaves(ScoreShape shape, int count)
    {
        shape.staves = count;
        return shape;
    }
    // Moves cursor 0, on which At, SelectStaff and MarkedChord also work. After this call they all
    // refer to the new stave.
    StaveWriter Select(int stave)
    {
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, stave));
        return StaveWriter(store.context, 0);
    }
    // Offsets count from the start of the selected stave's stream, so an offset taken on one stave
    // means nothing after Select moves to another. The stream's address is asked for on each call
    // and not kept.
    std::uint8_t* At(int offset) { return GetObjectStream(store.context, 0) + offset; }
    void SelectStaff() { GetScoreCursor(store.context, 0)->m_pStave[0] |= kNodeSelected; }
    // A marked chord at x: its stem and notes marked, the staff selected.
    int MarkedChord(int x, const StemPlan& plan)
    {
        StaveWriter w(store.context, 0);
        // A chord record takes 24 bytes and a stem 36, so the first stem is at chord + 24 and its
        // first note at chord + 24 + 36.
        const int chord = w.Chord(x, {plan});
        // Laid out as a chord over the whole staff and the ledger lines
        // about it, so its heads are found wherever they are dragged.
        RecordView<VovObject>(At(chord)).m_rcBox.top = -kStaffHeight;
        RecordView<VovObject>(At(chord)).m_rcBox.bottom = 2 * kStaffHeight;
        RecordView<VovObject>(At(chord)).m_rcBox.right = static_cast<std::int16_t>(x + 300);
        // A stem without notes, a rest, keeps the box of its plan, because the tests read its top
        // to see how far it was dragged.
        if (!plan.notes.empty()) {
            RecordView<VovObject>(At(chord + 24)).m_rcBox.top = -kStaffHeight;
            RecordView<VovObject>(At(chord + 24)).m_rcBox.bottom = 2 * kStaffHeight;
            RecordView<VovObject>(At(chord + 24)).m_rcBox.right = static_cast<std::int16_t>(x + 300);
        }
        // The flag goes on the chord and on its first stem; together with the staff's own flag
        // this is what makes the drag take them into its lists.
        Mark(At(chord));
        Mark(At(chord + 24));
        SelectStaff();
        return chord;
    }
    // The page point of a stave-relative point of the stave.
    static SPoint Page(int stave, int x, int y) { return {kStaffLeft + x, StaffTop(stave) + y}; }
    // Call it once the staves are built: the baseline then holds the setup, and Undo can only give
    // back what the drag did. A failing ASSERT here leaves just this function, not the test that
    // called it.
    void Journal()
    {
        ASSERT_EQ(InitUndoBaseline(store.header), 1);
        SetUndoGate(store.header, 0);
    }
};

// A default plan has a note in it; clearing the list turns the stem into a rest.
StemPlan Rest()
{
    StemPlan plan;
    plan.notes.clear();
    return plan;
}

// ---- Marked drag ---------------------------------------------------------------------------

struct DeltaRow {
    const char* name;
    // Page units, positive downward, whereas `delta` counts staff positions, positive upward. The
    // two therefore have opposite signs.
    int dy;
    int delta;
};

// The rows fit floor((25 - dy) / 50), where 50 is an eighth of the staff's height. So 25 gives 0,
// 26 gives floor(-0.02) = -1, -24 gives floor(0.98) = 0, -25 gives 1 and -150 gives floor(3.5) =
// 3. The rounding is lopsided by one unit, which is why the limits are 26 and -25.
TEST(NoteDrag, MarkedDragStepsByWholePositionsOfThePressStaff)
{
    // Step 50 on a staff 400 units high: -24..25 is no step.
    const DeltaRow rows[] = {
        {"a little down", 25, 0}, {"a little up", -24, 0}, {"one step down", 26, -1},
        {"one step up", -25, 1},  {"three up", -150, 3},   {"not moved", 0, 0},
    };
    for (const DeltaRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CEditModeScope mode(kChangeWithNotes);
        DragSystem s(1);
        const int chord = s.MarkedChord(300, StemWithNotes({132}));
        // The offset of the rest's stem record, not of its chord: the stem's box is what the drag
        // moves.
        const int rest = s.MarkedChord(600, Rest()) + 24;
        const int restTop = StemView(s.At(rest)).m_Header.m_rcBox.top;
        s.Journal();
        auto drag = std::make_unique<CNoteDrag>();
        drag->Reset();
        // 305 lies in the box of the chord at 300, which MarkedChord widened to 600, and y 10 is
        // inside its enlarged height.
        const SPoint press = DragSystem::Page(0, 305, 10);
        ASSERT_EQ(drag->Begin(s.score, press, true), 1);
        EXPECT_EQ(drag->NoteCount(0), 1);
        EXPECT_EQ(drag->RestCount(0), 1);
        drag->Move({press.x, press.y + row.dy});
        EXPECT_EQ(drag->AppliedDelta(), row.delta);
        // Notes move by whole positions while rests follow the mouse by units. With dy 25 the note
        // stays at 132 and yet the rest has moved by 25. With dy -24 the rest moves by -23, as
        // -23.5 is cut toward zero.
        EXPECT_EQ(NoteView(s.At(chord + 24 + 36)).m_bPosition, 132 + row.delta);
        // The step is dy + 0.5 truncated toward zero.
        EXPECT_EQ(StemView(s.At(rest)).m_Header.m_rcBox.top,
                  restTop + static_cast<int>(row.dy + 0.5));
        // A marked drag returns 0 whether it was committed or rolled back, so the outcome has to
        // be read from the records and from Undo.
        EXPECT_EQ(drag->End(), 0);
        EXPECT_FALSE(drag->IsActive());
        // Without a whole step the release undoes even the rest's visible movement, and no entry
        // is left in the journal.
        if (row.delta == 0) {
            EXPECT_EQ(StemView(s.At(rest)).m_Header.m_rcBox.top, restTop)
                << "the rest goes back with the rolled-back edit";
            EXPECT_EQ(Undo(s.store.header, nullptr), 0) << "no undo step";
        } else {
            EXPECT_EQ(Undo(s.store.header, nullptr), UA_SYSTEM_GROUP) << "one edit of the system";
            EXPECT_EQ(NoteView(s.At(chord + 24 + 36)).m_bPosition, 132) << "undo restores";
        }
    }
}

// A drag of 100 up is floor(125 / 50) = 2 positions. The heads 134, 130 and 128 must become 136,
// 132 and 130, in stream order. A note listed twice, or one left out, would show as a different
// number.
TEST(NoteDrag, CommitMovesExactlyTheListedNotes)
{
    const CEditModeScope mode(kChangeWithNotes);
    DragSystem s(1);
    s.MarkedChord(300, StemWithNotes({134, 130}));
    s.MarkedChord(900, StemWithNotes({128}));
    auto drag = std::make_unique<CNoteDrag>();
    drag->Reset();
    const SPoint press = DragSystem::Page(0, 305, 10);
    ASSERT_EQ(drag->Begin(s.score, press, true), 1);
    drag->Move({press.x, press.y - 100});
    EXPECT_EQ(drag->AppliedDelta(), 2);
    EXPECT_EQ(drag->End(), 0);
    std::vector<int> positions;
    for (int stave : {0}) {
        s.Select(stave);
        // The callback returns true to go on to the next record; the walk has to reach the heads
        // of both chords.
        ForEachStaveRecord(s.score, 0, [&](int, std::uint8_t* record) {
            if (TagValueOf(record) == ObjTag("not~"))
                positions.push_back(NoteView(record).m_bPosition);
            return true;
        });
    }
    EXPECT_EQ(positions, (std::vector<int>{136, 132, 130}));
}

// Rests stand at x 100, 110 and so on up to 2090, all marked on one staff. The list takes them in
// stream order until it is full, and the drag still begins instead of being refused.
TEST(NoteDrag, AStaffOf200MarkedRestsMovesOnlyTheFirst127)
{
    const CEditModeScope mode(kChangeWithNotes);
    DragSystem s(1);
    std::vector<int> rests;
    for (int n = 0; n < 200; ++n)
        rests.push_back(s.MarkedChord(100 + 10 * n, Rest()) + 24);
    auto drag = std::make_unique<CNoteDrag>();
    drag->Reset();
    const SPoint press = DragSystem::Page(0, 105, 10);
    ASSERT_EQ(drag->Begin(s.score, press, true), 1);
    EXPECT_EQ(drag->RestCount(0), kMaxDragRests);
    drag->Move({press.x, press.y + 100});
    int moved = 0;
    // The plan's boxes start at top 0, so a rest that followed the drag of 100 has its top at
    // exactly 100.
    for (int rest : rests)
        moved += StemView(s.At(rest)).m_Header.m_rcBox.top == 100 ? 1 : 0;
    EXPECT_EQ(moved, 127);
    // Index 127 is the 128th rest, the first one that no longer fits in the list.
    EXPECT_EQ(StemView(s.At(rests[127])).m_Header.m_rcBox.top, 0);
    drag->End();
}

// ---- Which presses begin -------------------------------------------------------------------

struct PressRow {
    const char* name;
    std::uint32_t mode;
    int tool;
    bool left;
    // The value Begin has to return: 1 when the drag starts, 0 when the press is refused.
    int begun;
};

TEST(NoteDrag, APressOnARestBeginsOnlyWithTheNoteSubMode)
{
    const PressRow rows[] = {
        {"change with notes", kChangeWithNotes, 0, true, 1},
        {"change alone", kModeChange, 0, true, 0},
        {"right button", kChangeWithNotes, 0, false, 0},
        {"insert mode", kModeInsert | kModeEditShapeKeys, 0, true, 0},
    };
    for (const PressRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CEditModeScope mode(row.mode);
        DragSystem s(1);
        // The chord is written directly and not through MarkedChord, so nothing is marked. This is
        // the drag of the single rest under the press, whose End behaves differently from a marked
        // drag's.
        const int rest = s.Select(0).Chord(300, {Rest()}) + 24;
        auto drag = std::make_unique<CNoteDrag>();
        drag->Reset();
        const SPoint press = DragSystem::Page(0, 305, 10);
        EXPECT_EQ(drag->Begin(s.score, press, row.left), row.begun);
        if (row.begun == 0)
            continue;
        // Move returns 1 when something was moved and 0 when not; a pointer still at the height of
        // the press has nothing to do.
        EXPECT_EQ(drag->Move(press), 0) << "the press height moves nothing";
        EXPECT_EQ(drag->Move({press.x, press.y + 40}), 1);
        EXPECT_EQ(StemView(s.At(rest)).m_Header.m_rcBox.top, 40);
        EXPECT_FALSE(drag->RepaintRect().IsEmpty());
        // 1 here against the 0 of a marked drag. A further End finds no drag and returns -1, so a
        // caller can tell the three cases apart.
        EXPECT_EQ(drag->End(), 1) << "the tool is applied at the release";
        EXPECT_EQ(drag->End(), -1) << "ended";
    }
}

// ---- Lyric line ----------------------------------------------------------------------------

TEST(LyricLineDrag, StartsFromTheDefaultOffsetAndKeepsWithinTheBand)
{
    const CEditModeScope mode(kChangeWithNotes);
    // Both branches of the default offset are covered: stave 0 has a staff below it, stave 1 is
    // the last of the system.
    for (int stave : {0, 1}) {
        SCOPED_TRACE(stave);
        DragSystem s(2);
        StaveWriter w = s.Select(stave);
        ChordView(s.At(w.Chord(300, {StemWithNotes({132})}))).m_nLyric = 1;
        // Half of the 1000 to the next staff's top; a last staff 400 + 20.
        const int offset = stave == 0 ? 500 : 420;
        CLyricLineDrag drag;
        drag.Reset();
        EXPECT_EQ(drag.Begin(s.score, DragSystem::Page(stave, 400, offset - 10), true), 0)
            << "above the lyric band";
        // Ten units below the line begins the drag, ten above does not, so the band that takes the
        // press starts somewhere between the two.
        const SPoint press = DragSystem::Page(stave, 400, offset + 10);
        ASSERT_EQ(drag.Begin(s.score, press, true), 1);
        StaveHeader* header = GetStaveHeader(s.store.context, 0);
        // Begin itself writes the default into the header, before any Move. The field is unsigned
        // but holds a signed offset from the staff's top, hence the cast on each read.
        EXPECT_EQ(static_cast<std::int16_t>(header->m_wKept16), offset) << "made explicit";
        // 2000 up from 500 or 420 would give a negative offset. It stops at 1, not at 0.
        EXPECT_EQ(drag.Move({press.x, press.y - 2000}), 1);
        EXPECT_EQ(static_cast<std::int16_t>(header->m_wKept16), 1);
        SRect staff{};
        SRect band{};
        // The lower limit is the bottom of the staff's band. It is in page units, so the staff's
        // top is subtracted to compare it with the stored offset.
        s.score.GetStaffBand(0, staff, band);
        EXPECT_EQ(drag.Move({press.x, press.y + 5000}), 1);
        EXPECT_EQ(static_cast<std::int16_t>(header->m_wKept16), band.bottom - staff.top);
        EXPECT_EQ(drag.End(), 1);
    }
}

// ---- Title block ---------------------------------------------------------------------------

TEST(TitleDrag, RefusesHiddenTitlesAndLaterPagesAndStaysOnThePage)
{
    const CEditModeScope mode(kChangeWithNotes);
    // The second page is there for the refusal below: the block can be dragged on the first page
    // only.
    DragSystem s(1, ScoreShape{.pages = 2});
    std::snprintf(s.store.context->m_szTitle, sizeof s.store.context->m_szTitle, "Sonata");
    ScorePart* part = GetScoreCursor(s.store.context, 0)->m_pScorePart;
    // The top of the title block on the page. A press at y 150 is then within the block and one at
    // y 350 is past its end.
    part->m_wWord = 100;
    const SPoint press{1000, 150};
    CTitleDrag drag;
    drag.Reset();
    part->m_bHeaderVisibility = 0;
    EXPECT_EQ(drag.Begin(s.score, press, true), 0) << "title hidden, no subtitle";
    part->m_bHeaderVisibility = 1;
    EXPECT_EQ(drag.Begin(s.score, {1000, 350}, true), 0) << "below the block";
    // The third argument is the page. The cursor must go back to page 0 before the press that is
    // meant to succeed.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 1, 0, 0));
    EXPECT_EQ(drag.Begin(s.score, press, true), 0) << "second page";
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
    ASSERT_EQ(drag.Begin(s.score, press, true), 1);
    const int height = GetEffectivePageFormat(s.store.context, 0)->Height();
    EXPECT_EQ(drag.Move({press.x, press.y + 60}), 1);
    // The block moves by the distance from the press, 100 + 60, and does not jump to the pointer
    // at 210.
    EXPECT_EQ(static_cast<std::int16_t>(part->m_wWord), 160);
    // 100 + 40000 does not fit in 16 bits; cut down first, 40100 would turn into -25436. The limit
    // must therefore be applied before the value is stored in the word.
    drag.Move({press.x, press.y + 40000});
    // The bound keeps the whole block on the page, not just its top edge.
    EXPECT_EQ(static_cast<std::int16_t>(part->m_wWord), height - kTitleBlockHeight);
    drag.Move({press.x, press.y - 40000});
    EXPECT_EQ(static_cast<std::int16_t>(part->m_wWord), 0);
    EXPECT_EQ(drag.End(), 1);
    // A title drag that has already ended returns 0, where a note drag returns -1.
    EXPECT_EQ(drag.End(), 0);
}

// ---- Text and chord diagram ----------------------------------------------------------------

TEST(TextDrag, MovesItsRecordAsOneStaffEditOnlyWhenItMoved)
{
    const CEditModeScope mode(kChangeWithNotes);
    DragSystem s(1);
    // The box is relative to the staff: the press at 350, 60 falls inside 300..400 by 50..90, and
    // Page turns it into 450, 260 on the page.
    const int text = s.Select(0).Record(OT_TEXT, Box(300, 50, 400, 90));
    s.Journal();
    CTextDrag drag;
    drag.Reset(ObjTag("text"));
    const SPoint press = DragSystem::Page(0, 350, 60);
    ASSERT_EQ(drag.Begin(s.score, press, true), 1);
    // End returns 1 only when the record moved. With no move there must be no journal entry
    // either, or the user would have an undo that does nothing.
    EXPECT_EQ(drag.End(), 0) << "a press without a move changes nothing";
    EXPECT_EQ(Undo(s.store.header, nullptr), 0);
    // The object can begin again after End without another Reset; the tag it was given is kept.
    ASSERT_EQ(drag.Begin(s.score, press, true), 1);
    EXPECT_EQ(drag.Move({press.x, press.y + 30}), 1);
    EXPECT_EQ(RecordView<VovObject>(s.At(text)).m_rcBox.top, 80);
    EXPECT_EQ(drag.End(), 1);
    // A text belongs to one staff, so the edit is recorded for the stave, while a note drag is
    // recorded for the group of staves.
    EXPECT_EQ(Undo(s.store.header, nullptr), UA_STAVE);
    EXPECT_EQ(RecordView<VovObject>(s.At(text)).m_rcBox.top, 50);
}

} // namespace

namespace
{

// ---- Model: seeded marked systems and random drag paths ----------------------------------

// The staff positions of every head of every staff, in stream order.
std::vector<std::vector<int>> HeadsOf(DragSystem& s)
{
    std::vector<std::vector<int>> heads;
    // Select moves cursor 0, so the function leaves it on the last stave. A caller that goes on to
    // work on another stave has to select it again.
    for (int stave = 0; stave < s.staves; ++stave) {
        s.Select(stave);
        heads.emplace_back();
        ForEachStaveRecord(s.score, 0, [&](int, std::uint8_t* record) {
            if (TagValueOf(record) == ObjTag("not~"))
                heads.back().push_back(NoteView(record).m_bPosition);
            return true;
        });
    }
    return heads;
}

// Whether every "tieb" of the system has its "tie-" with the same id.
bool TiesPaired(DragSystem& s)
{
    for (int stave = 0; stave < s.staves; ++stave) {
        s.Select(stave);
        std::vector<int> starts;
        std::vector<int> ends;
        ForEachStaveRecord(s.score, 0, [&](int, std::uint8_t* record) {
            if (TagValueOf(record) == ObjTag("tieb"))
                starts.push_back(RecordView<CurveRecord>(record).m_wId);
            else if (TagValueOf(record) == ObjTag("tie-"))
                ends.push_back(RecordView<CurveRecord>(record).m_wId);
            return true;
        });
        // Starts and ends need not come in the same order in the stream, so both lists are sorted
        // before they are compared. Equality also fails for an end without a start and for an id
        // doubled on one side. A staff without ties compares two empty lists and passes.
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        if (starts != ends)
            return false;
    }
    return true;
}

TEST(NoteDragModel, EveryReleaseMovesAllListedNotesOneSameStepOrNone)
{
    // mt19937 yields the same sequence for a seed on every platform, and the values are taken with
    // % and not through a library distribution. A seed named in a failure therefore rebuilds the
    // same system and the same path.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const CEditModeScope mode(kChangeWithNotes);
        DragSystem s(1 + static_cast<int>(random() % 4));
        for (int stave = 0; stave < s.staves; ++stave) {
            s.Select(stave);
            // Pitches range from 126 to 137. The tied pair shares one so that TieNotes has two
            // equal heads to join.
            const int tiedPitch = 126 + static_cast<int>(random() % 12);
            for (int n = 0; n < 4; ++n) {
                // The first two notes of the first staff share a pitch, to be tied.
                const int pitch = stave == 0 && n < 2 ? tiedPitch
                                                      : 126 + static_cast<int>(random() % 12);
                // Notes 400 apart with boxes 300 wide do not overlap, so the press at 305 can only
                // meet the first chord.
                s.MarkedChord(300 + 400 * n, StemWithNotes({pitch}));
            }
        }
        s.Select(0);
        // Tie the first two notes of the first staff.
        StemWalk first;
        ASSERT_EQ(first.Init(&s.score, 0, 0), 1);
        // The partner starts out reset, with nothing but its score filled in, and is handed to
        // TieNotes along with the walk on the first stem.
        StemWalk partner;
        partner.Reset();
        partner.m_pScore = &s.score;
        ASSERT_EQ(TieNotes(s.score, first, partner, 0, nullptr, false), 1);
        // The baseline is taken after the tie is made; otherwise undoing the drag could take the
        // tie away as well.
        s.Journal();
        const auto before = HeadsOf(s);
        // HeadsOf left the cursor on the last stave, and the press is on the first.
        s.Select(0);
        auto drag = std::make_unique<CNoteDrag>();
        drag->Reset();
        const SPoint press = DragSystem::Page(0, 305, 10);
        ASSERT_EQ(drag->Begin(s.score, press, true), 1);
        int dy = 0;
        for (int step = 0; step < 6; ++step) {
            // The cast comes before the subtraction, as the generator's values are unsigned. dy is
            // in -150..150, so the step is in -3..3, and 0 is among the outcomes.
            dy = static_cast<int>(random() % 301) - 150;
            drag->Move({press.x, press.y + dy});
        }
        // Read before End, while the drag is still active. Every head of every staff is then held
        // against this one number, whatever path the six moves took.
        const int delta = drag->AppliedDelta();
        EXPECT_EQ(drag->End(), 0);
        const auto after = HeadsOf(s);
        for (std::size_t stave = 0; stave < before.size(); ++stave) {
            ASSERT_EQ(after[stave].size(), before[stave].size());
            for (std::size_t n = 0; n < before[stave].size(); ++n)
                EXPECT_EQ(after[stave][n], before[stave][n] + delta) << stave << "/" << n;
        }
        // TiesPaired changes the cursor too, hence the Select(0) before the starts are counted.
        EXPECT_TRUE(TiesPaired(s));
        if (delta != 0) {
            s.Select(0);
            int starts = 0;
            ForEachStaveRecord(s.score, 0, [&](int, std::uint8_t* record) {
                // Pairing alone would also hold if the tie had been dropped altogether, so the
                // count makes sure that exactly one is left.
                starts += TagValueOf(record) == ObjTag("tieb") ? 1 : 0;
                return true;
            });
            EXPECT_EQ(starts, 1) << "the tie with both ends marked is made again";
        }
        if (delta != 0) {
            EXPECT_EQ(Undo(s.store.header, nullptr), UA_SYSTEM_GROUP);
            EXPECT_EQ(HeadsOf(s), before) << "one undo restores the notes";
        } else {
            EXPECT_EQ(Undo(s.store.header, nullptr), 0);
        }
    }
}

} // namespace
