// Arpeggios: fitting to the marked stems, the halves of two-stave arpeggios
// found, aligned, split and deleted together, the room around a chord, and
// the relinking pass.

#include "store/arpeggios.h"
#include "store/chord_cursor.h"
#include "store/records/chord_records.h"
#include "store/tagged_cursors.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Counts the chords the host is asked to lay out again.
class LayoutHost : public TestScoreHost
{
public:
    using TestScoreHost::TestScoreHost;
    // Only notes the request and returns the chord's offset unchanged, so no record moves and the
    // offsets a test holds stay valid.
    int LayoutNoteColumn(int chord, int, int cursor, int) override
    {
        m_aLaidOut.emplace_back(cursor, chord);
        return chord;
    }
    // Pairs of cursor and chord offset, in the reverse of the order in which the call takes them.
    std::vector<std::pair<int, int>> m_aLaidOut;
};

// One system of two staves: stave 0 at page y 200, stave 1 at page y 300,
// both 40 high and starting at page x 100.
struct TwoStaves {
    TestScore score{{1, 1, 1, 2}};
    // Built from the score, so it must stay declared after it.
    LayoutHost host{score};

    TwoStaves()
    {
        for (int stave = 0; stave < 2; ++stave) {
            select(stave);
            GetStaveHeader(score.context, 0)->m_rcStaff = {100, static_cast<std::int16_t>(200 + 100 * stave),
                                                           2380,
                                                           static_cast<std::int16_t>(240 + 100 * stave)};
        }
        select(0);
    }
    // A failed ASSERT leaves just the function it stands in, so after a failure here the calling
    // test still runs on, with the old stave selected.
    void select(int stave) { ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, stave)); }
    // Offsets count from the start of the stream of the stave that cursor 0 is in. An offset taken
    // in stave 1 therefore means something else until select(1) is called again.
    std::uint8_t* at(int offset) { return GetObjectStream(score.context, 0) + offset; }
    ArpeggioRecord& arpeggio(int offset) { return *reinterpret_cast<ArpeggioRecord*>(at(offset)); }
    StemRecord& stem(int offset) { return *reinterpret_cast<StemRecord*>(at(offset)); }

    // In the selected stave: a chord at x with one marked stem of `notes`
    // notes (box x..x+10, 0..30) and an arpeggio in front of it with the box
    // given; the arpeggio's offset (its stem follows it directly).
    int chordWithArpeggio(int x, SRect box, int id, int first, int last, int notes = 2)
    {
        StaveWriter writer(score.context, 0);
        StemPlan plan;
        plan.notes.clear();
        for (int n = 0; n < notes; ++n)
            plan.notes.push_back({132 - 2 * n, 0, false});
        const int chord = writer.Chord(x, {plan});
        GoToObject(score.context, 0, chord + 24);
        // The cursor stands on the stem at chord + 24, so the 24 new bytes go in front of it and
        // push it to chord + 48. From the arpeggio offset returned, the chord is thus at -24 and
        // the stem at +24, which the tests rely on throughout.
        EXPECT_NE(NewObject(score.context, 0, 24, OT_ARPG), nullptr);
        ArpeggioRecord& record = arpeggio(chord + 24);
        record.m_Header.m_rcBox = box;
        record.m_wId = static_cast<std::uint16_t>(id);
        record.m_bFirstStave = static_cast<std::uint8_t>(first);
        record.m_bLastStave = static_cast<std::uint8_t>(last);
        // The top bit marks the stem as belonging to the arpeggio; fitting looks for marked stems,
        // and deleting clears the bit.
        stem(chord + 48).m_bArpeggio = 0x80;
        return chord + 24;
    }

    // The arpeggios of the selected stave.
    std::vector<int> arpeggios()
    {
        std::vector<int> found;
        // Steps by the size in byte 4 of each record and stops at the last object, the end mark of
        // the stream, which is not looked at.
        for (int offset = 0; offset < GetStaveHeader(score.context, 0)->m_nLastObject;
             offset += at(offset)[4])
            if (HasTag(at(offset), "arpg"))
                found.push_back(offset);
        return found;
    }
};

} // namespace

TEST(Arpeggios, StavesAndIdOfTheRecord)
{
    struct Row {
        const char* name;
        int first, last, id;
        bool twoStaves;
    };
    // An arpeggio spans two staves when its first and last stave differ, in either order. The ids
    // above 32767 check that the word is read unsigned: read as signed, 65535 would come out as
    // -1, the answer of an unbound cursor.
    const Row rows[] = {
        {"one stave", 0, 0, 7, false},
        {"upper half of two", 0, 1, 40000, true},
        {"lower half of two", 1, 0, 40000, true},
        {"one stave, the second", 1, 1, 65535, false},
    };
    for (const Row& row : rows) {
        TwoStaves s;
        const int at = s.chordWithArpeggio(50, {40, 0, 48, 30}, row.id, row.first, row.last);
        const CArpeggioCursor arpeggio(&s.host, 0, at);
        EXPECT_EQ(arpeggio.SpansTwoStaves(), row.twoStaves) << row.name;
        EXPECT_EQ(arpeggio.GetGroupId(), row.id) << row.name;
    }
    const CArpeggioCursor unbound;
    EXPECT_FALSE(unbound.SpansTwoStaves());
    EXPECT_EQ(unbound.GetGroupId(), -1);
}

TEST(Arpeggios, FittingToTheChord)
{
    struct Row {
        const char* name;
        int gap; // chord left - arpeggio right
        std::vector<int> box;
    };
    // The chord's box starts at 200; its marked stem spans 0..30.
    const Row rows[] = {
        {"a gap of 3 ends it 5 left of the chord", 3, {179, 0, 195, 30}},
        {"a gap of 12 keeps its left with width 16", 12, {178, 0, 194, 30}},
        {"a gap of 20 still keeps its left", 20, {170, 0, 186, 30}},
        {"a gap of 30 ends it 20 left", 30, {164, 0, 180, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoStaves s;
        const int right = 200 - row.gap;
        const std::int16_t r = static_cast<std::int16_t>(right);
        const int offset = s.chordWithArpeggio(200, {static_cast<std::int16_t>(r - 10), 5, r, 20}, 1, 0, 0);
        CArpeggioCursor arpeggio(&s.host, 0, offset);
        ASSERT_TRUE(arpeggio.FitToChord());
        EXPECT_EQ(BoxEdges(s.arpeggio(offset).m_Header.m_rcBox), row.box);
        // The anchor distance leads from the box's left back to the chord's x, so it has to follow
        // the fitted box: 200 - 179 = 21 in the first case.
        EXPECT_EQ(s.arpeggio(offset).m_Header.m_nAnchorDx, 200 - row.box[0]);
        EXPECT_EQ(arpeggio.GetChordOffset(), offset - 24) << "its chord is the one it follows";
    }

    TwoStaves s;
    const int offset = s.chordWithArpeggio(200, {150, 5, 160, 20}, 1, 0, 0);
    // With the mark cleared there is no stem to take the height from. The call still succeeds but
    // leaves the box alone.
    s.stem(offset + 24).m_bArpeggio = 0;
    CArpeggioCursor arpeggio(&s.host, 0, offset);
    ASSERT_TRUE(arpeggio.FitToChord());
    EXPECT_EQ(BoxEdges(s.arpeggio(offset).m_Header.m_rcBox), (std::vector<int>{150, 5, 160, 20}))
        << "no marked stem keeps the box";
}

TEST(Arpeggios, LinkingAlignsTheHalvesAndLosesAMissingPartner)
{
    TwoStaves s;
    const int upper = s.chordWithArpeggio(300, {270, 0, 280, 10}, 9, 0, 1);
    s.select(1);
    const int lower = s.chordWithArpeggio(310, {280, 0, 290, 10}, 9, 0, 1);
    s.select(0);
    CArpeggioCursor arpeggio(&s.host, 0, upper);
    const int linked = arpeggio.LinkArpeggio(3);
    // The answer packs two offsets: its own half in the low word and the partner's, which counts
    // in the other stave's stream, in the high word.
    EXPECT_EQ(linked & 0xFFFF, upper);
    EXPECT_EQ(linked >> 16, lower);
    LRect own;
    LRect other;
    arpeggio.GetPageBounds(own);
    CArpeggioCursor partner;
    // The partner is bound to a cursor of its own, so both page boxes can be compared while the
    // first arpeggio stays in place.
    ASSERT_TRUE(arpeggio.FindPartnerArpeggio(partner, 0));
    partner.GetPageBounds(other);
    EXPECT_EQ(own.left, other.left);
    EXPECT_EQ(own.right, other.right);
    EXPECT_EQ(own.top, 200) << "the top of the upper stave's stem";
    EXPECT_EQ(own.bottom, other.bottom);
    // From the upper stem's top at 200 to the lower stem's bottom at 330 is 130. The remainder 130
    // % 34 is 28, so the expected bottom is 358.
    EXPECT_EQ(own.bottom, 330 + 130 % 34) << "the lower stem's bottom, rounded by half the glyph";
    EXPECT_EQ(s.arpeggio(upper).m_bStyle, 3);
    s.select(1);
    EXPECT_EQ(s.arpeggio(lower).m_bStyle, 3);
    // The lower half moved left to the upper's left and keeps its anchor x.
    EXPECT_EQ(s.arpeggio(lower).m_Header.m_rcBox.left + s.arpeggio(lower).m_Header.m_nAnchorDx, 310);

    // Without its lower half the upper becomes a single-stave arpeggio.
    GoToObject(s.score.context, 0, lower);
    // Removes the 24 bytes of the lower arpeggio directly, without touching the upper half, which
    // still claims a partner in stave 1.
    ASSERT_NE(DeleteObjectSpace(s.score.context, 0, 24), nullptr);
    s.select(0);
    CArpeggioCursor alone(&s.host, 0, upper);
    // A high word of 0xFFFF says that no partner was found. The arpeggio then gives up its second
    // stave, so first and last are both 0.
    EXPECT_EQ(alone.LinkArpeggio(-1), upper | 0xFFFF << 16);
    EXPECT_EQ(s.arpeggio(upper).m_bFirstStave, 0);
    EXPECT_EQ(s.arpeggio(upper).m_bLastStave, 0);
}

TEST(Arpeggios, RelinkingPairsDegradesAndDeletes)
{
    struct Row {
        const char* name;
        bool lowerHalf;
        int notes;
        bool hidden;
        int upperArpeggios; // left in stave 0
        bool twoStaves;
    };
    // A half that has lost its partner is kept when its own chord has two notes to roll, and
    // removed when it has just one. A pair needs only one note on each side.
    const Row rows[] = {
        {"both halves are paired again", true, 1, false, 1, true},
        {"a hidden pair stays hidden", true, 1, true, 1, true},
        {"without its lower half it becomes single", false, 2, false, 1, false},
        {"without its lower half over one single note it goes", false, 1, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        TwoStaves s;
        const int upper = s.chordWithArpeggio(300, {270, 0, 280, 10}, 40000, 0, 1, row.notes);
        // Has its own id and a single stave, so the pass must leave it in place in all the cases;
        // it accounts for the extra one in the count below.
        s.chordWithArpeggio(500, {470, 0, 480, 10}, 40001, 0, 0, 2); // a single one stays
        int lower = -1;
        if (row.lowerHalf) {
            s.select(1);
            lower = s.chordWithArpeggio(300, {270, 0, 280, 10}, 40000, 0, 1, row.notes);
            s.arpeggio(lower).m_Header.m_bFlags = row.hidden ? kObjHidden : 0;
            s.select(0);
        }
        s.arpeggio(upper).m_Header.m_bFlags = row.hidden ? kObjHidden : 0;
        // Starts the pass with the cursor at system level, so that the check after it can tell
        // whether the cursor was put back there and not left in some stave.
        UnselectStave(s.score.context, 0);
        RelinkStaveArpeggios(&s.host, 0);
        EXPECT_EQ(GetCursorLevel(s.score.context, 0), SL_SYSTEM) << "the cursor is put back";
        s.select(0);
        const std::vector<int> left = s.arpeggios();
        ASSERT_EQ(static_cast<int>(left.size()), row.upperArpeggios + 1);
        if (row.upperArpeggios == 0) {
            // With the arpeggio's 24 bytes gone, the stem has moved up to the offset the arpeggio
            // had.
            EXPECT_EQ(s.stem(upper - 24 + 24).m_bArpeggio & 0x80, 0) << "its marks are cleared";
            EXPECT_EQ(link.m_aRefreshedMeasures.size(), 1u);
            continue;
        }
        // A copy rather than a reference, because it is compared with the lower half after the
        // other stave has been selected.
        const ArpeggioRecord first = s.arpeggio(upper);
        EXPECT_EQ(first.m_bFirstStave, 0);
        EXPECT_EQ(first.m_bLastStave, row.twoStaves ? 1 : 0);
        EXPECT_NE(first.m_wId, 40000) << "a new id";
        EXPECT_EQ(first.m_Header.m_bFlags & kObjHidden, row.hidden ? kObjHidden : 0);
        if (row.lowerHalf) {
            s.select(1);
            const ArpeggioRecord second = s.arpeggio(lower);
            EXPECT_EQ(second.m_wId, first.m_wId);
            EXPECT_EQ(second.m_bFirstStave, 0);
            EXPECT_EQ(second.m_bLastStave, 1);
            EXPECT_EQ(second.m_Header.m_bFlags & kObjHidden, row.hidden ? kObjHidden : 0)
                << "the pass marks no record";
        }
    }
}

// The point 178, 220 lies in the upper stave, above the lower one, but the boxes of both halves
// cover it: the lower box runs from 300 - 100 = 200 to 300 + 40 = 340 on the page. Each deleted
// half refreshes one measure, and the answer counts the halves deleted.
TEST(Arpeggios, DeletingByPointTakesBothHalves)
{
    for (const bool lowerHalf : {true, false}) {
        SCOPED_TRACE(lowerHalf ? "both halves" : "the lower half missing");
        RecordingMidiLink link;
        TwoStaves s;
        // One page rectangle 170..186 x 200..340 for both halves.
        const int upper = s.chordWithArpeggio(300, {70, 0, 86, 140}, 6, 0, 1);
        if (lowerHalf) {
            s.select(1);
            s.chordWithArpeggio(300, {70, -100, 86, 40}, 6, 0, 1);
            s.select(0);
        }
        CArpeggioCursor arpeggio(&s.host, 0, -1);
        EXPECT_EQ(arpeggio.DeleteAt(178, 220), lowerHalf ? 2 : 1)
            << "the first half's deletion is reported either way";
        EXPECT_TRUE(s.arpeggios().empty());
        // The stem is read at the arpeggio's old offset, since the deletion moved it 24 bytes
        // forward in the stream.
        EXPECT_EQ(s.stem(upper).m_bArpeggio & 0x80, 0) << "marks cleared";
        EXPECT_EQ(GetStaveIndex(s.score.context, 0), 0) << "the starting stave again";
        s.select(1);
        EXPECT_TRUE(s.arpeggios().empty());
        EXPECT_EQ(link.m_aRefreshedMeasures.size(), lowerHalf ? 2u : 1u);
        s.select(0);
        EXPECT_EQ(arpeggio.DeleteAt(178, 220), -1) << "nothing there any more";
    }
}

TEST(Arpeggios, SplittingGivesTwoSingleArpeggios)
{
    TwoStaves s;
    const int upper = s.chordWithArpeggio(300, {270, 0, 280, 10}, 5, 0, 1);
    // Style and default are set on the upper half alone, so finding 2 and 7 in the lower half
    // after the split shows they were carried over.
    s.arpeggio(upper).m_bStyle = 2;
    s.arpeggio(upper).m_bDefault = 7;
    s.select(1);
    const int lower = s.chordWithArpeggio(300, {270, 0, 280, 10}, 5, 0, 1);
    s.select(0);
    // The split takes no offset; it works on the object the cursor stands on, so the cursor has to
    // be put on the arpeggio first.
    GoToObject(s.score.context, 0, upper);
    EXPECT_EQ(SplitArpeggioAtCurrent(&s.host, 0), 1);
    const ArpeggioRecord first = s.arpeggio(upper);
    EXPECT_EQ(first.m_bFirstStave, 0);
    EXPECT_EQ(first.m_bLastStave, 0);
    ASSERT_EQ(s.host.m_aLaidOut.size(), 1u);
    // The offset belongs to the chord in stave 1, so cursor 0 was in that stave during the layout,
    // and it must be back in stave 0 afterwards.
    EXPECT_EQ(s.host.m_aLaidOut[0], std::make_pair(0, lower - 24)) << "in cursor 0";
    EXPECT_EQ(GetStaveIndex(s.score.context, 0), 0) << "cursor 0 is put back";
    s.select(1);
    const ArpeggioRecord second = s.arpeggio(lower);
    // The lower half now names its own stave twice and has an id of its own. With the shared id
    // kept, the two could still be taken for halves of one arpeggio.
    EXPECT_EQ(second.m_bFirstStave, 1);
    EXPECT_EQ(second.m_bLastStave, 1);
    EXPECT_NE(second.m_wId, first.m_wId);
    EXPECT_EQ(second.m_bStyle, 2);
    EXPECT_EQ(second.m_bDefault, 7);
    GoToObject(s.score.context, 0, lower);
    EXPECT_EQ(SplitArpeggioAtCurrent(&s.host, 0), 0) << "single already";
}

TEST(Arpeggios, ChordsArpeggioAndRoom)
{
    TwoStaves s;
    StaveWriter writer(s.score.context, 0);
    writer.Barline(100); // right edge 102
    const int arpeggio = s.chordWithArpeggio(300, {250, 0, 266, 30}, 3, 0, 0);
    const int plain = writer.Chord(400, {StemPlan{}});
    const int next = s.chordWithArpeggio(600, {560, 0, 576, 30}, 2, 0, 1);

    CChordCursor chord(&s.host, 0, arpeggio - 24);
    CArpeggioCursor found;
    ASSERT_TRUE(chord.GetArpeggio(&found));
    EXPECT_EQ(found.GetPos(), arpeggio);
    // A chord's left edge includes its arpeggio: 250 here, although the chord itself starts at
    // 300. A chord without one starts at its own x.
    EXPECT_EQ(chord.GetLeftX(), 250);
    EXPECT_EQ(CChordCursor(&s.host, 0, plain).GetLeftX(), 400);
    EXPECT_FALSE(CChordCursor(&s.host, 0, plain).GetArpeggio(nullptr));
    EXPECT_EQ(IsChordInCrossStaveArpeggio(&s.host, 0, next - 24), 1);
    EXPECT_EQ(IsChordInCrossStaveArpeggio(&s.host, 0, arpeggio - 24), 0);

    // The range starts from the widest limits, so the values checked below must have been set by
    // the call.
    int range[2] = {INT_MIN, INT_MAX};
    ASSERT_TRUE(CChordCursor(&s.host, 0, plain).GetFreeRange(range));
    EXPECT_EQ(range[0], 312) << "the chord before ends at 312";
    EXPECT_EQ(range[1], 560) << "the next chord's arpeggio starts at 560";

    int room[2] = {INT_MIN, INT_MAX};
    CArpeggioCursor first(&s.host, 0, arpeggio);
    ASSERT_TRUE(first.GetFreeRange(room));
    EXPECT_EQ(room[1], 300) << "up to its chord";
    // The left limit comes to 264. The barline's right edge at 102 lies much further left and so
    // doesn't matter here.
    EXPECT_EQ(room[0], 300 - 16 - 20) << "no wider than the glyph and the farthest gap";
    int correction = 0;
    // The room runs from 264 to 300.
    EXPECT_FALSE(first.CheckFit({270, 0, 286, 30}, correction)) << "its left lies left of the room";
    EXPECT_EQ(correction, 264 - 250 + 1) << "into the room";
    EXPECT_FALSE(first.CheckFit({240, 0, 256, 30}, correction));
    EXPECT_EQ(correction, 240 - 250) << "the candidate lies further left: back to it";
    // Once the present box lies inside the room, the candidate at 240 that was refused above is
    // accepted.
    s.arpeggio(arpeggio).m_Header.m_rcBox = {270, 0, 286, 30};
    EXPECT_TRUE(first.CheckFit({240, 0, 256, 30}, correction));

    EXPECT_TRUE(first.IsNeeded()) << "one stem of two notes";
    LRect moved{};
    // The rectangle returned covers the box both before and after the move, in page coordinates.
    // The box 270..286 moved by 5 reaches 291, so the area runs from 370 to 391, and downwards
    // from 200 to 232.
    first.MoveBy(5, 2, moved);
    EXPECT_EQ(moved.left, 100 + 270);
    EXPECT_EQ(moved.right, 100 + 291);
    EXPECT_EQ(moved.top, 200);
    EXPECT_EQ(moved.bottom, 200 + 32);
}

// An arpeggio needs at least two notes, either on one stem or spread over two staves, so one note
// in each stave is enough when the whole system is selected. A refusal answers -1 and adds no
// record.
TEST(Arpeggios, CreatingOverTheSelection)
{
    struct Row {
        const char* name;
        std::vector<int> notesPerStave; // one chord of one stem each; 0: a rest
        bool wholeSystem;
        bool created;
    };
    const Row rows[] = {
        {"one single note is refused", {1}, false, false},
        {"two notes of one stem", {2}, false, true},
        {"a rest is refused", {0}, false, false},
        {"a chord in each of two staves", {1, 1}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        TwoStaves s;
        std::vector<int> stems;
        for (std::size_t stave = 0; stave < row.notesPerStave.size(); ++stave) {
            s.select(static_cast<int>(stave));
            StaveWriter writer(s.score.context, 0);
            StemPlan plan;
            plan.notes.clear();
            for (int n = 0; n < row.notesPerStave[stave]; ++n)
                plan.notes.push_back({134 - 2 * n, 0, false});
            const int chord = writer.Chord(300, {plan});
            stems.push_back(chord + 24);
            // A partial selection flags the stave, the chord and its stem one by one. For a whole
            // system the flag on the system stands for all that is in it, so nothing below it is
            // flagged.
            if (!row.wholeSystem) {
                GetStaveHeader(s.score.context, 0)->m_abKept[0] |= kNodeSelected;
                s.at(chord)[5] |= kObjSelected;
                s.at(chord + 24)[5] |= kObjSelected;
            }
        }
        if (row.wholeSystem)
            s.score.context->m_aCursors[0].m_pSystem->m_abKept[0] |= kNodeSelected;
        s.select(0);
        CursorMark before{};
        SaveCursor(s.score.context, 0, before);

        CArpeggioCursor arpeggio(&s.host, 0, -1);
        const int result = arpeggio.CreateForSelection(2, row.wholeSystem);
        CursorMark after{};
        SaveCursor(s.score.context, 0, after);
        // Creating walks through the staves with the cursor, which must end up where it began.
        // Just the saved indices are compared, not the rest of the mark.
        EXPECT_EQ(std::memcmp(&before.m_anIndex, &after.m_anIndex, sizeof before.m_anIndex), 0);
        if (!row.created) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(s.arpeggios().empty());
            continue;
        }
        ASSERT_NE(result, -1);
        EXPECT_EQ(result & 0xFFFF, stems[0]) << "in front of the first stem";
        std::vector<std::uint16_t> ids;
        for (std::size_t stave = 0; stave < stems.size(); ++stave) {
            s.select(static_cast<int>(stave));
            ASSERT_EQ(s.arpeggios().size(), 1u);
            // The arpeggio now sits where the stem used to be, and the stem follows 24 bytes
            // later.
            const ArpeggioRecord& made = s.arpeggio(stems[stave]);
            EXPECT_EQ(made.m_bFirstStave, 0);
            EXPECT_EQ(made.m_bLastStave, stems.size() - 1);
            EXPECT_EQ(made.m_bStyle, 2);
            // The whole-system argument also decides whether the new arpeggio is hidden, so the
            // flag is expected in both halves or not at all.
            EXPECT_EQ(made.m_Header.m_bFlags & kObjHidden, row.wholeSystem ? kObjHidden : 0);
            EXPECT_EQ(s.stem(stems[stave] + 24).m_bArpeggio & 0x80, 0x80) << "the stem is marked";
            EXPECT_LT(made.m_Header.m_rcBox.right, 300) << "fitted in front of its chord";
            ids.push_back(made.m_wId);
        }
        if (stems.size() == 2) {
            // The shared id is what ties the two halves together. The high word of the result is
            // the offset of the second half, counted in stave 1.
            EXPECT_EQ(ids[0], ids[1]);
            EXPECT_EQ(result >> 16, stems[1]);
        }
        EXPECT_EQ(link.m_aRefreshedMeasures.size(), stems.size());
    }
}
