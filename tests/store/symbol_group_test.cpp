// Symbol groups over a stave: pedal lines, two-part line symbols, beams and
// tuplets, and pairs; built, numbered, moved, serialised and pasted.

#include "store/line_symbol_group.h"
#include "store/native_bytes.h"
#include "store/pedal_group.h"
#include "store/records/span_records.h"
#include "store/span_group.h"
#include "store/symbol_group.h"
#include "platform/vov_document_block.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The stave of PlacedStave lies at page (100, 200), 2280 wide and 40 high.
constexpr int kStaveLeft = 100;
constexpr int kStaveTop = 200;
// The pedal style that takes release points: EditAt answers -1 for a pedal of style 3, so tests
// that add points must insert with this one.
constexpr int kEditable = 16;

// Groups are inserted and searched in page coordinates, while the records hold boxes relative to
// the stave. A left of 400 goes in as 500 and is stored as 400.
LRect pageRect(int left, int top, int right, int bottom)
{
    return {kStaveLeft + left, kStaveTop + top, kStaveLeft + right, kStaveTop + bottom};
}

int i16(const std::uint8_t* record, int at)
{
    return ReadNative<std::int16_t>(record + at);
}

// A copy and not a pointer, so that it can be compared with the stream after an operation that
// must change nothing. It has m_nUsed bytes, so a record left behind shows up as a difference in
// length too.
std::vector<std::uint8_t> streamOf(PlacedStave& s)
{
    const std::uint8_t* stream = GetObjectStream(s.score.context, 0);
    return {stream, stream + s.stave()->m_nUsed};
}

// Starts at element 1, since element 0 is the start record and has no distance. The last value is
// the end's, which for an unedited group is the width of the rectangle.
std::vector<int> distances(const CSymbolGroup& group)
{
    std::vector<int> result;
    for (int n = 1; n < group.GetCount(); ++n)
        result.push_back(i16(group.GetMemberObject(n), 8));
    return result;
}

// A pedal line of style 16 over stave x 400..600 with release points at the
// distances given.
CPedalGroup pedalWith(PlacedStave& s, std::vector<int> releases)
{
    CPedalGroup pedal(&s.host, 0);
    const int start = pedal.Insert(pageRect(400, 10, 600, 30), kEditable);
    EXPECT_GE(start, 0);
    for (const int d : releases)
        EXPECT_GE(pedal.EditAt(kStaveLeft + 400 + d, kStaveTop + 20), 0) << d;
    // Reads the group afresh from the stream, so that the result holds the release points as well
    // as the start and end that Insert made.
    return CPedalGroup::CPedalGroupAt(&s.host, 0, start);
}

// A host that records the chords it is asked to lay out.
class LayoutRecordingHost : public TestScoreHost
{
public:
    using TestScoreHost::TestScoreHost;
    // Returns the chord's offset unchanged and leaves the stream alone, so the offsets noted here
    // can be compared directly with the ones the test knows.
    int LayoutNoteColumn(int chord, int mode, int, int) override
    {
        m_aLaidOut.push_back({chord, mode});
        return chord;
    }
    std::vector<std::pair<int, int>> m_aLaidOut;
};

} // namespace

TEST(PedalGroup, InsertRefusesNarrowRectanglesAndNumbersFromTheScore)
{
    struct Row {
        const char* name;
        LRect rect;
        bool inserted;
    };
    // The limit lies between 4 and 5 units of width. The third row has its corners swapped and
    // must be put in order before it is measured, or its width would come out as -5.
    const Row rows[] = {
        {"4 wide", pageRect(400, 10, 404, 30), false},
        {"5 wide", pageRect(400, 10, 405, 30), true},
        {"5 wide, drawn right to left", pageRect(405, 30, 400, 10), true},
        {"empty", pageRect(400, 10, 400, 30), false},
    };
    for (const Row& row : rows) {
        // Each row gets its own stave and host, so the id is 1 and the counter 2 whichever row
        // runs.
        PlacedStave s;
        const int used = s.stave()->m_nUsed;
        CPedalGroup pedal(&s.host, 0);
        const int start = pedal.Insert(row.rect, 3);
        ASSERT_EQ(start >= 0, row.inserted) << row.name;
        if (!row.inserted) {
            EXPECT_EQ(s.stave()->m_nUsed, used) << row.name;
            continue;
        }
        // The start record takes 22 bytes and the end 16. The count at 18 takes in both, and the
        // end repeats the start's id at 10 and its style at 14, with its own index at 12.
        EXPECT_EQ(s.stave()->m_nUsed, used + 22 + 16) << row.name;
        const std::uint8_t* pedd = pedal.GetFirstObject();
        EXPECT_TRUE(HasTag(pedd, "pedd"));
        EXPECT_EQ(ReadNative<std::uint16_t>(pedd + 16), 1) << "the host's first id";
        EXPECT_EQ(ReadNative<std::uint16_t>(pedd + 18), 2);
        EXPECT_EQ(pedd[20], 3);
        const std::uint8_t* end = pedal.GetMemberObject(1);
        EXPECT_TRUE(HasTag(end, "ped^"));
        EXPECT_EQ(i16(end, 8), 5) << "the end lies at the width";
        EXPECT_EQ(ReadNative<std::uint16_t>(end + 10), 1);
        EXPECT_EQ(ReadNative<std::uint16_t>(end + 12), 1);
        EXPECT_EQ(end[14], 3);
        EXPECT_EQ(s.host.GroupIdCounter(), 2) << "the counter rose by one";
    }
}

TEST(PedalGroup, TheScoreObjectsCounterGivesTheId)
{
    PlacedStave s;
    // Here the score object itself is the host, so the id must come from its m_nNextGroupId, which
    // then moves on from 41 to 42.
    CScore score(s.score.header, s.score.context);
    score.m_nNextGroupId = 41;
    CPedalGroup pedal(&score, 0);
    ASSERT_GE(pedal.Insert(pageRect(400, 10, 405, 30), 3), 0);
    EXPECT_EQ(ReadNative<std::uint16_t>(pedal.GetFirstObject() + 16), 41);
    EXPECT_EQ(score.m_nNextGroupId, 42);
}

TEST(PedalGroup, AGroupFromAPartEqualsTheGroupFromItsStart)
{
    PlacedStave s;
    const CPedalGroup pedal = pedalWith(s, {100});
    ASSERT_EQ(pedal.GetCount(), 3);
    for (int n = 0; n < 3; ++n) {
        // Builds the group from the start, the release point and the end in turn. A part has to be
        // traced back to its start, or the group would miss the members before it.
        const CPedalGroup from = CPedalGroup::CPedalGroupAt(&s.host, 0, pedal.GetMemberPos(n));
        ASSERT_EQ(from.GetCount(), 3) << "from element " << n;
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(from.GetMemberPos(m), pedal.GetMemberPos(m)) << n << ", " << m;
    }
    EXPECT_EQ(CPedalGroup::CPedalGroupAt(&s.host, 0, 0).GetCount(), 0) << "no pedal there";
}

TEST(PedalGroup, ReleasePoints)
{
    PlacedStave s;
    // The points go in as 150, 50, 100 and must come out in order, with the end at 600 - 400 = 200
    // last.
    CPedalGroup pedal = pedalWith(s, {150, 50, 100});
    EXPECT_EQ(distances(pedal), (std::vector<int>{50, 100, 150, 200}))
        << "added out of order, the distances grow with the part index";
    for (int n = 1; n < pedal.GetCount(); ++n)
        EXPECT_EQ(ReadNative<std::uint16_t>(pedal.GetMemberObject(n) + 12), n);
    // The start, three release points and the end make five; each EditAt has to raise the count or
    // later readers would stop short.
    EXPECT_EQ(ReadNative<std::uint16_t>(pedal.GetFirstObject() + 18), 5);

    CPedalGroup other(&s.host, 0);
    // A second pedal of style 3 at 800 to 900. The point at 850 hits it and is refused for the
    // style, the one at 1000 hits nothing, and neither may add a record.
    ASSERT_GE(other.Insert(pageRect(800, 10, 900, 30), 3), 0);
    const int used = s.stave()->m_nUsed;
    EXPECT_EQ(other.EditAt(kStaveLeft + 850, kStaveTop + 20), -1) << "a style other than 16";
    EXPECT_EQ(other.EditAt(kStaveLeft + 1000, kStaveTop + 20), -1) << "no pedal there";
    EXPECT_EQ(s.stave()->m_nUsed, used);
}

// Sorting the distances treats them as the signed values they are.
TEST(PedalGroup, SortPartOffsetsSortsSignedDistances)
{
    PlacedStave s;
    CPedalGroup pedal = pedalWith(s, {100});
    // Written straight into the records to put them out of order. Read as unsigned, -10 would be
    // 65526 and would stay behind 200. The result 3 counts the start too, though it has no
    // distance to sort.
    WriteNative<std::int16_t>(pedal.GetMemberObject(1) + 8, 200);
    WriteNative<std::int16_t>(pedal.GetMemberObject(2) + 8, -10);
    EXPECT_EQ(pedal.SortPartOffsets(), 3);
    EXPECT_EQ(distances(pedal), (std::vector<int>{-10, 200}));
}

TEST(PedalGroup, MoveToKeepsIdStyleAndReleasePoints)
{
    PlacedStave s;
    CPedalGroup pedal = pedalWith(s, {60});
    const int id = ReadNative<std::uint16_t>(pedal.GetFirstObject() + 16);
    // The new rectangle is 300 wide and the old one 200, yet the distances stay 60 and 200: the
    // move takes the position from the rectangle and does not stretch the pedal.
    ASSERT_EQ(pedal.MoveTo(pageRect(1000, 5, 1300, 25)), 3);
    const std::uint8_t* pedd = pedal.GetFirstObject();
    EXPECT_EQ(reinterpret_cast<const VovObject*>(pedd)->m_rcBox.left, 1000);
    EXPECT_EQ(ReadNative<std::uint16_t>(pedd + 16), id);
    EXPECT_EQ(pedd[20], kEditable);
    EXPECT_EQ(distances(pedal), (std::vector<int>{60, 200}));
    const CPedalGroup again = CPedalGroup::CPedalGroupAt(&s.host, 0, pedal.GetMemberPos(0));
    EXPECT_EQ(again.GetCount(), 3);
    CPedalGroup probe(&s.host, 0);
    EXPECT_EQ(probe.FindAt(kStaveLeft + 450, kStaveTop + 20, ObjTag("pedd")), -1)
        << "the old place is empty";
}

// A move that cannot be made leaves the stave as it was: the old records go
// back to their places.
TEST(PedalGroup, AFailedMoveLeavesTheStaveAsItWas)
{
    struct Row {
        const char* name;
        LRect rect;
        int farDistance; // a release point's distance, 0 to keep it
    };
    const Row rows[] = {
        {"the start cannot go left of the stave's begin", pageRect(-600, 10, -400, 30), 0},
        {"a release point cannot go past the stave's end", pageRect(1000, 10, 1200, 30), 5000},
    };
    for (const Row& row : rows) {
        PlacedStave s;
        // A clef before the pedal and a barline after it, so that records put back at the wrong
        // place would change the order of the stream and fail the comparison.
        s.writer.Record(OT_CLEF, {300, 0, 310, 40});
        CPedalGroup pedal = pedalWith(s, {60});
        s.writer.Record(OT_BARL, {900, 0, 902, 40});
        // Pushes the first release point to 5000 from a start at 1000, far beyond the stave's
        // width of 2280. The start itself fits, so this move fails with part of the pedal already
        // placed.
        if (row.farDistance != 0)
            WriteNative<std::int16_t>(pedal.GetMemberObject(1) + 8, row.farDistance);
        // Taken after the distance has been altered, since the altered pedal is what the failed
        // move has to restore.
        const std::vector<std::uint8_t> before = streamOf(s);
        EXPECT_EQ(pedal.MoveTo(row.rect), -1) << row.name;
        EXPECT_EQ(streamOf(s), before) << row.name;
    }
}

TEST(PedalGroup, DeleteAtRemovesTheWholePedal)
{
    PlacedStave s;
    const int used = s.stave()->m_nUsed;
    pedalWith(s, {60, 120});
    // A new group that holds no members: DeleteAt finds the pedal by the point alone. Going back
    // to the first used size proves that the start, both release points and the end are gone.
    CPedalGroup pedal(&s.host, 0);
    EXPECT_FALSE(pedal.DeleteAt(kStaveLeft + 100, kStaveTop + 20)) << "nothing there";
    EXPECT_TRUE(pedal.DeleteAt(kStaveLeft + 450, kStaveTop + 20));
    EXPECT_EQ(s.stave()->m_nUsed, used);
}

// The clipboard's form: a pedal with one release point is 22 + 16 + 16 bytes;
// pasting consumes the start and the release point, and rebuilds all three.
TEST(PedalGroup, SerialisesAndPastesBack)
{
    PlacedStave s;
    const CPedalGroup pedal = pedalWith(s, {80});
    // With a null buffer Serialize writes nothing and returns the size needed, which is how the
    // caller sizes the buffer for the second call.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(pedal.Serialize(nullptr)));
    ASSERT_EQ(data.size(), 54u);
    EXPECT_EQ(pedal.Serialize(data.data()), 54);
    EXPECT_EQ(pedal.GetSerializedSize(data.data(), data.size()), 54);
    // Without data the answer is the size of a start record, the least that must be at hand before
    // the count in it can be read.
    EXPECT_EQ(pedal.GetSerializedSize(nullptr, 0), 22);

    PlacedStave target;
    CPedalGroup pasted(&target.host, 0);
    // 22 + 16 = 38, so the caller finds the end's 16 bytes still unread, although the pasted pedal
    // has its end at 200 again.
    EXPECT_EQ(pasted.Paste(data.data(), data.size()), 38);
    ASSERT_EQ(pasted.GetCount(), 3);
    EXPECT_EQ(distances(pasted), (std::vector<int>{80, 200}));
    EXPECT_EQ(pasted.GetFirstObject()[20], kEditable);

    CPedalGroup empty(&target.host, 0);
    // After Clear the same bytes give 54 and not 38, so the result depends on the group's state as
    // well as on the data.
    empty.Clear();
    EXPECT_EQ(empty.Paste(data.data(), data.size()), 22 + 2 * 16) << "a group without elements";
}

// Clipboard data comes from any process: counts and sizes are checked against
// its length, and nothing is inserted from data that is refused.
TEST(PedalGroup, PasteRefusesMalformedData)
{
    PlacedStave s;
    const CPedalGroup pedal = pedalWith(s, {80});
    std::vector<std::uint8_t> good(54);
    pedal.Serialize(good.data());
    // Each row keeps the first `length` bytes of a good pedal and then applies `change`, if there
    // is one. `serialisedSize` is what GetSerializedSize must say of the same bytes, for which
    // Paste has to return 0.
    struct Row {
        const char* name;
        std::size_t length;
        void (*change)(std::vector<std::uint8_t>&);
        int serialisedSize;
    };
    // The two functions judge differently. GetSerializedSize goes by sizes and the count, so a
    // wrong tag still gives 54, while a short buffer or a wrong record size gives -1. Paste looks
    // at the tags as well. A count of 0 leaves the start's 22 bytes, and one of 65535 would need
    // 22 + 65534 * 16 = 1048566.
    const Row rows[] = {
        {"cut inside the start", 21, nullptr, -1},
        {"cut inside the release point", 30, nullptr, -1},
        {"no pedal line", 54, [](std::vector<std::uint8_t>& d) { std::memcpy(d.data(), "cres", 4); }, 54},
        {"the start's size wrong", 54, [](std::vector<std::uint8_t>& d) { d[4] = 20; }, -1},
        {"no records", 54, [](std::vector<std::uint8_t>& d) { WriteNative<std::uint16_t>(d.data() + 18, 0); }, 22},
        {"more records than the data holds", 54,
         [](std::vector<std::uint8_t>& d) { WriteNative<std::uint16_t>(d.data() + 18, 65535); }, -1},
        {"a release point of another kind", 54, [](std::vector<std::uint8_t>& d) { std::memcpy(d.data() + 22, "cre^", 4); }, 54},
        {"a release point of another size", 54, [](std::vector<std::uint8_t>& d) { d[22 + 4] = 0; }, -1},
    };
    for (const Row& row : rows) {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(row.length));
        if (row.change != nullptr)
            row.change(bytes);
        // An exact copy on the heap, so that a read past it is caught.
        const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(data.get(), bytes.data(), bytes.size());
        PlacedStave target;
        const int used = target.stave()->m_nUsed;
        CPedalGroup pasted(&target.host, 0);
        EXPECT_EQ(pasted.Paste(data.get(), bytes.size()), 0) << row.name;
        EXPECT_EQ(target.stave()->m_nUsed, used) << row.name;
        EXPECT_EQ(pasted.GetSerializedSize(data.get(), bytes.size()), row.serialisedSize) << row.name;
    }
}

TEST(LineSymbolGroup, StartAndEndValuesComeFromTheDocumentOptions)
{
    struct Row {
        const char* name;
        const char* tag;
        int type;
        int start;
        int end;
    };
    // The type can turn a line round: type 2 of "cres" swaps 50 and 105, and type 8 of "acct" runs
    // from 100 down to 35 as "ritt" does. "sfzd" has no values, so both are 0.
    const Row rows[] = {
        {"crescendo", "cres", 1, 50, 105},
        {"decrescendo", "cres", 2, 105, 50},
        {"accelerando", "acct", 0, 100, 150},
        {"second accelerando", "acct", 8, 100, 35},
        {"ritardando", "ritt", 0, 100, 35},
        {"sforzando", "sfzd", 0, 0, 0},
    };
    for (const Row& row : rows) {
        PlacedStave s;
        CLineSymbolGroup line(&s.host, 0);
        const LRect rect = pageRect(400, 10, 500, 30);
        const std::uint32_t tag = TagOfRecord(row.tag);
        ASSERT_GE(line.Insert(tag, row.type, 3, &rect), 0) << row.name;
        ASSERT_EQ(line.GetCount(), 2);
        const std::uint8_t* start = line.GetFirstObject();
        const std::uint8_t* end = line.GetMemberObject(1);
        // The start holds the type at 20, its value at 22 and the extra at 24; the end holds the
        // distance at 8, the type at 14, its value at 16 and the extra at 18.
        EXPECT_EQ(i16(start, 20), row.type) << row.name;
        EXPECT_EQ(i16(start, 22), row.start) << row.name;
        EXPECT_EQ(i16(end, 16), row.end) << row.name;
        EXPECT_EQ(i16(end, 8), 100) << row.name;
        EXPECT_EQ(i16(end, 14), row.type) << row.name;
        // Insert is given 3 in every row, but of these tags "cres" alone stores it; the others
        // must store -1 in both records.
        const int extra = row.tag == std::string_view("cres") ? 3 : -1;
        EXPECT_EQ(i16(start, 24), extra) << row.name;
        EXPECT_EQ(i16(end, 18), extra) << row.name;
        // An end's tag is the first three letters of the start's with '^' in place of the fourth,
        // so "cres" ends in "cre^".
        EXPECT_EQ(end[3], '^');
    }
    PlacedStave s;
    // The octave line is the other kind that keeps its extra: the 7 handed in must reach both
    // records.
    COttavaGroup octave(&s.host, 0);
    const LRect rect = pageRect(400, 10, 500, 30);
    ASSERT_GE(octave.Insert(ObjTag("all8"), 1, 7, &rect), 0);
    EXPECT_EQ(i16(octave.GetFirstObject(), 24), 7);
    EXPECT_EQ(i16(octave.GetMemberObject(1), 18), 7);
    EXPECT_TRUE(HasTag(octave.GetMemberObject(1), "all^"));
}

TEST(LineSymbolGroup, InsertOverTheSelectedStems)
{
    PlacedStave s;
    CLineSymbolGroup line(&s.host, 0);
    // A null rectangle means that the line takes its extent from the selected stems, so with none
    // selected there is nothing to insert over.
    EXPECT_EQ(line.Insert(ObjTag("cres"), 1, 5, nullptr), -1) << "no stem selected";

    StemPlan stem;
    stem.box = {300, 0, 310, 30};
    stem.voice = 2;
    const int first = s.writer.Chord(300, {stem}) + 24;
    stem.box = {500, 40, 490, 10}; // drawn reversed
    const int second = s.writer.Chord(490, {stem}) + 24;
    s.writer.At(first)[5] |= kObjSelected;
    s.writer.At(second)[5] |= kObjSelected;
    LRect rect;
    int voice = 0;
    // Byte 19 is the stem's voice. One stem of another voice is enough to make the result -1,
    // while the count of stems stays 2.
    s.writer.At(second)[19] = 3;
    EXPECT_EQ(line.GetSelectedStemsRect(rect, voice), 2);
    EXPECT_EQ(voice, -1) << "voices differ";
    s.writer.At(second)[19] = 2;
    EXPECT_EQ(line.GetSelectedStemsRect(rect, voice), 2);
    // The union of both boxes, each put in order first: 300..310 and 490..500 across, 0..30 and
    // 10..40 down. Without the ordering the second box would give 490 as its right and 10 as its
    // bottom.
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 500);
    EXPECT_EQ(rect.bottom, 40);
    EXPECT_EQ(voice, 2);
    ASSERT_GE(line.Insert(ObjTag("cres"), 1, 5, nullptr), 0);
    const auto* box = &reinterpret_cast<const VovObject*>(line.GetFirstObject())->m_rcBox;
    EXPECT_EQ(box->left, 300 - 10) << "widened by a quarter of the stave's height";
    EXPECT_EQ(box->right, 500 + 10);
    // The 5 passed to Insert gives way to the voice 2 that the two stems share.
    EXPECT_EQ(i16(line.GetFirstObject(), 24), 2) << "the stems' voice";
}

TEST(LineSymbolGroup, ChangeKindKeepsTheValuesOfATwoRecordGroup)
{
    PlacedStave s;
    CLineSymbolGroup line(&s.host, 0);
    const LRect rect = pageRect(400, 10, 500, 30);
    ASSERT_GE(line.Insert(ObjTag("cres"), 2, 4, &rect), 0);
    const int id = ReadNative<std::uint16_t>(line.GetFirstObject() + 16);
    // The line becomes another kind at another place, yet id, type, values and extra stay. A newly
    // inserted "ritt" would have 100, 35 and -1, where this one keeps 105, 50 and 4. The distance
    // alone follows the rectangle: 760 - 700 = 60.
    EXPECT_EQ(line.ChangeKind(ObjTag("ritt"), pageRect(700, 10, 760, 30)), 2);
    const std::uint8_t* start = line.GetFirstObject();
    const std::uint8_t* end = line.GetMemberObject(1);
    EXPECT_TRUE(HasTag(start, "ritt"));
    EXPECT_TRUE(HasTag(end, "rit^"));
    EXPECT_EQ(ReadNative<std::uint16_t>(start + 16), id);
    EXPECT_EQ(ReadNative<std::uint16_t>(end + 10), id);
    EXPECT_EQ(i16(start, 20), 2);
    EXPECT_EQ(i16(start, 22), 105) << "the decrescendo's start value stays";
    EXPECT_EQ(i16(end, 16), 50);
    EXPECT_EQ(i16(end, 8), 60);
    EXPECT_EQ(i16(end, 14), 2) << "the end keeps the type as an inserted line's does";
    EXPECT_EQ(i16(start, 24), 4);
    EXPECT_EQ(i16(end, 18), 4);
    // The extra is held twice, so SetExtra has to write the start and the end together.
    EXPECT_EQ(line.SetExtra(9), 1);
    EXPECT_EQ(i16(line.GetFirstObject(), 24), 9);
    EXPECT_EQ(i16(line.GetMemberObject(1), 18), 9);
}

TEST(LineSymbolGroup, ChangeKindOfAnotherSizeOrThatFailsChangesNothing)
{
    PlacedStave s;
    CLineSymbolGroup line(&s.host, 0);
    const LRect rect = pageRect(400, 10, 500, 30);
    const int start = line.Insert(ObjTag("cres"), 1, 4, &rect);
    ASSERT_GE(start, 0);
    // A third record of the same group.
    const int extra = s.writer.Record(OT_CRES_PART);
    WriteNative<std::uint16_t>(s.writer.At(extra) + 10, ReadNative<std::uint16_t>(s.writer.At(start) + 16));
    // The id at 10 ties the added part to the start, but the count must rise to 3 as well for the
    // group to be read with three members.
    WriteNative<std::uint16_t>(s.writer.At(start) + 18, 3);
    const auto three = CLineSymbolGroup::CLineSymbolGroupAt(ObjTag("cres"), &s.host, 0, start);
    ASSERT_EQ(three->GetCount(), 3);
    std::vector<std::uint8_t> before = streamOf(s);
    // Returns the member count as a successful change does, so a caller cannot tell from the
    // result that a group of three was left as it was.
    EXPECT_EQ(three->ChangeKind(ObjTag("ritt"), pageRect(700, 10, 760, 30)), 3);
    EXPECT_EQ(streamOf(s), before);
    EXPECT_EQ(three->SetExtra(1), 1);

    PlacedStave t;
    CLineSymbolGroup two(&t.host, 0);
    ASSERT_GE(two.Insert(ObjTag("acct"), 0, -1, &rect), 0);
    before = streamOf(t);
    // The start would fit at 700, but the end at 3000 lies past the width of 2280, so the old line
    // has to be back in place byte for byte.
    EXPECT_EQ(two.ChangeKind(ObjTag("ritt"), pageRect(700, 10, 3000, 30)), -1)
        << "the end cannot go past the stave's end";
    EXPECT_EQ(streamOf(t), before);
    EXPECT_EQ(two.ChangeKind(ObjTag("text"), pageRect(700, 10, 760, 30)), -1) << "no line";
    EXPECT_EQ(streamOf(t), before);
}

// An insertion whose end cannot be made leaves no start behind.
TEST(LineSymbolGroup, AnInsertionThatFailsLeavesNothing)
{
    PlacedStave s;
    const std::vector<std::uint8_t> before = streamOf(s);
    CLineSymbolGroup line(&s.host, 0);
    // The start at 400 is valid and the end is not, which makes the insertion fail halfway, with a
    // start record to take out again.
    const LRect past = pageRect(400, 10, 3000, 30);
    EXPECT_EQ(line.Insert(ObjTag("ritt"), 0, -1, &past), -1);
    EXPECT_EQ(streamOf(s), before);
    CPedalGroup pedal(&s.host, 0);
    EXPECT_EQ(pedal.Insert(past, kEditable), -1);
    EXPECT_EQ(streamOf(s), before);
    EXPECT_EQ(line.Insert(ObjTag("text"), 0, -1, &past), -1) << "no line tag";
}

TEST(LineSymbolGroup, FoundFromEitherRecordAndDeleted)
{
    PlacedStave s;
    const int used = s.stave()->m_nUsed;
    COttavaGroup octave(&s.host, 0);
    const LRect rect = pageRect(400, 10, 500, 30);
    const int start = octave.Insert(ObjTag("all8"), 1, 0, &rect);
    ASSERT_GE(start, 0);
    // Given the end's offset, the search goes back to the start. The tag decides the class made,
    // so for "all8" the result must be a COttavaGroup.
    const auto fromEnd =
        CLineSymbolGroup::CLineSymbolGroupAt(ObjTag("all8"), &s.host, 0, octave.GetMemberPos(1));
    EXPECT_NE(dynamic_cast<COttavaGroup*>(fromEnd.get()), nullptr);
    EXPECT_EQ(fromEnd->GetMemberPos(0), start);
    EXPECT_EQ(fromEnd->GetCount(), 2);

    CLineSymbolGroup line(&s.host, 0);
    // The same point is tried with two tags: the one that does not match must leave the line
    // alone, and the right one removes both records.
    EXPECT_FALSE(line.DeleteAt(ObjTag("cres"), kStaveLeft + 450, kStaveTop + 20)) << "another kind";
    EXPECT_TRUE(line.DeleteAt(ObjTag("all8"), kStaveLeft + 450, kStaveTop + 20));
    EXPECT_EQ(s.stave()->m_nUsed, used);
}

TEST(LineSymbolGroup, SerialisesAndPastesBack)
{
    PlacedStave s;
    CLineSymbolGroup line(&s.host, 0);
    const LRect rect = pageRect(400, 10, 500, 30);
    ASSERT_GE(line.Insert(ObjTag("cres"), 1, 2, &rect), 0);
    // 26 bytes of start and 20 of end. Unlike a pedal, a line is pasted from both of its records,
    // so Paste reports all 46 as consumed.
    std::vector<std::uint8_t> data(46);
    ASSERT_EQ(line.Serialize(data.data()), 46);

    PlacedStave target;
    CLineSymbolGroup pasted(&target.host, 0);
    EXPECT_EQ(pasted.Paste(data.data(), data.size()), 46);
    ASSERT_EQ(pasted.GetCount(), 2);
    EXPECT_TRUE(HasTag(pasted.GetFirstObject(), "cres"));
    EXPECT_EQ(i16(pasted.GetFirstObject(), 24), 2);
    EXPECT_EQ(i16(pasted.GetMemberObject(1), 8), 100);

    // Each length is one byte short, of the start's 26 and of the whole 46. The second case shows
    // that the end is checked before the start is inserted, or is undone with it.
    const std::vector<std::pair<const char*, std::size_t>> cut = {{"cut in the start", 25},
                                                                   {"cut in the end", 45}};
    for (const auto& [name, length] : cut) {
        const auto bytes = std::make_unique<std::uint8_t[]>(length);
        std::memcpy(bytes.get(), data.data(), length);
        const int used = target.stave()->m_nUsed;
        EXPECT_EQ(pasted.Paste(bytes.get(), length), 0) << name;
        EXPECT_EQ(target.stave()->m_nUsed, used) << name;
    }
}

TEST(SymbolGroup, MemberAccessSelectionAndHiding)
{
    PlacedStave s;
    CPedalGroup pedal = pedalWith(s, {50});
    EXPECT_EQ(pedal.GetMemberPos(3), -1);
    EXPECT_EQ(pedal.GetMemberObject(0), nullptr) << "element 0 is the first object";
    EXPECT_EQ(pedal.GetMemberSize(0), 22);
    EXPECT_EQ(pedal.GetMemberSize(2), 16);
    EXPECT_EQ(pedal.GetMemberSize(3), 0);
    EXPECT_EQ(pedal.SetSelected(true), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(s.writer.At(pedal.GetMemberPos(n))[5] & kObjSelected, kObjSelected);
    // Hiding returns 0 and the following call with 2 returns 1, which matches the state before
    // each call; afterwards the hidden bit is clear. A group without members answers -1.
    EXPECT_EQ(pedal.SetHidden(1), 0);
    EXPECT_EQ(pedal.SetHidden(2), 1);
    EXPECT_EQ(s.writer.At(pedal.GetMemberPos(2))[5] & kObjHidden, 0);

    CSymbolGroup group(&s.host, 0, pedal.GetMemberPos(0), ObjTag("pedd"));
    EXPECT_EQ(group.GetCount(), 3);
    EXPECT_EQ(group.SetStartPos(pedal.GetMemberPos(0)), pedal.GetMemberPos(0));
    // SetStartPos takes a start record's offset and does not trace a part back, unlike
    // CPedalGroupAt.
    EXPECT_EQ(group.SetStartPos(pedal.GetMemberPos(1)), -1) << "a part starts nothing";
    EXPECT_EQ(group.FindAt(kStaveLeft + 420, kStaveTop + 20, ObjTag("pedd")), pedal.GetMemberPos(0));
    EXPECT_EQ(group.Paste(nullptr, 0), 0) << "a plain group pastes nothing";

    const CSymbolGroup none;
    EXPECT_EQ(none.GetFirstObject(), nullptr);
    EXPECT_EQ(CSymbolGroup().SetHidden(1), -1);
    EXPECT_EQ(CSymbolGroup(&s.host, 0, pedal.GetMemberPos(0), ObjTag("cres")).GetCount(), 0)
        << "another tag";
}

TEST(SymbolGroup, RelayoutChordsLaysOutTheChordBeforeEachElement)
{
    PlacedStave s;
    LayoutRecordingHost host(s.score);
    const int first = s.writer.Chord(300, {StemPlan{}});
    const int second = s.writer.Chord(500, {StemPlan{}});
    CPedalGroup pedal(&host, 0);
    // The start at 350 falls between the chords at 300 and 500, and the end at 600 after both.
    // Each element therefore has another chord before it, and the second chord moves on by the
    // start's 22 bytes.
    ASSERT_GE(pedal.Insert(pageRect(350, 10, 600, 30), 3), 0);
    EXPECT_EQ(pedal.RelayoutChords(4), 2);
    ASSERT_EQ(host.m_aLaidOut.size(), 2u);
    EXPECT_EQ(host.m_aLaidOut[0], std::make_pair(first, 4));
    EXPECT_EQ(host.m_aLaidOut[1], std::make_pair(second + 22, 4)) << "after the pedal's start";
}

TEST(SpanGroup, FoundFromTheStemsThePartAndTheStart)
{
    PlacedStave s;
    StemPlan beamed;
    beamed.attachments = {OT_BEAM};
    const int first = s.writer.Chord(300, {beamed});
    beamed.attachments = {OT_BEAM_PART};
    const int second = s.writer.Chord(400, {beamed});
    // Chord gives the chord's own offset here, so the attachment lies 24 bytes of chord and 36 of
    // stem further on.
    const int start = first + 24 + 36;
    const int part = second + 24 + 36;
    WriteNative<std::int16_t>(s.writer.At(start) + 16, 7);
    s.writer.At(start)[18] = 2;
    WriteNative<std::int16_t>(s.writer.At(part) + 8, 7);

    // Either stem, the part or the start must lead to the same two members, in the order start,
    // part.
    for (const int offset : {first + 24, second + 24, part, start}) {
        const CSpanGroup beam(&s.host, 0, offset, ObjTag("beam"));
        ASSERT_EQ(beam.GetCount(), 2) << offset;
        EXPECT_EQ(beam.GetMemberPos(0), start);
        EXPECT_EQ(beam.GetMemberPos(1), part);
    }
    EXPECT_EQ(CSpanGroup(&s.host, 0, first + 24, ObjTag("tupl")).GetCount(), 0);
    EXPECT_EQ(CSpanGroup(&s.host, 0, first + 24, ObjTag("slur")).GetCount(), 0);

    // Built while the ids still agree. The start then loses its id and the part gets a wrong
    // index, so Renumber has to work from the members already held and not from a new search by
    // id.
    CSpanGroup beam(&s.host, 0, start, ObjTag("beam"));
    WriteNative<std::int16_t>(s.writer.At(start) + 16, 0);
    s.writer.At(part)[11] = 9;
    EXPECT_EQ(beam.Renumber(), 2);
    EXPECT_EQ(ReadNative<std::int16_t>(s.writer.At(start) + 16), 1) << "a new id";
    EXPECT_EQ(ReadNative<std::int16_t>(s.writer.At(part) + 8), 1);
    EXPECT_EQ(s.writer.At(part)[11], 1);
    EXPECT_EQ(s.writer.At(start)[18], 2);
    EXPECT_EQ(s.writer.At(start)[19], 0) << "the count is 8 bits";

    EXPECT_EQ(beam.SetHidden(1), 0);
    // The notes follow the attachment, so the first chord's lies after a start of 24 bytes and the
    // second chord's after a part of 12.
    for (const int offset : {first + 24, first + 24 + 36 + 24, second + 24, second + 24 + 36 + 12})
        EXPECT_EQ(s.writer.At(offset)[5] & kObjHidden, kObjHidden) << "stems and notes";
}

TEST(SpanGroup, FlipStemsTurnsOnlyStemsWithoutABox)
{
    PlacedStave s;
    StemPlan beamed;
    beamed.direction = kStemUp;
    beamed.notes = {{132, kHeadLeftOfStem}};
    beamed.attachments = {OT_BEAM};
    const int first = s.writer.Chord(300, {beamed}) + 24;
    beamed.attachments = {OT_BEAM_PART};
    const int second = s.writer.Chord(400, {beamed}) + 24;
    const int start = first + 36;
    WriteNative<std::int16_t>(s.writer.At(start) + 16, 3);
    s.writer.At(start)[18] = 2;
    WriteNative<std::int16_t>(s.writer.At(second + 36) + 8, 3);
    // An empty box marks this stem as not yet placed. The second stem keeps its box, so FlipStems
    // turns one of the two and returns 1.
    reinterpret_cast<VovObject*>(s.writer.At(first))->m_rcBox = {0, 0, 0, 0};

    CSpanGroup beam(&s.host, 0, start, ObjTag("beam"));
    EXPECT_EQ(beam.FlipStems(), 1);
    EXPECT_EQ(s.writer.At(first)[18] & (kStemUp | kStemDown), kStemDown);
    EXPECT_EQ(s.writer.At(first)[29], 0x08);
    // The head was left of an upward stem; with the stem turned down it has to go to the right, so
    // direction and side change together.
    EXPECT_EQ(s.writer.At(first + 36 + 24)[10], kHeadRightOfStem) << "the head changed side";
    EXPECT_EQ(s.writer.At(second)[18] & (kStemUp | kStemDown), kStemUp) << "placed: left alone";
}

TEST(SymbolPair, TheStartFindsItsEnd)
{
    PlacedStave s;
    const int slur = s.writer.Record(OT_SLUR, {300, 0, 400, 10});
    // An end with another id stands before the right one, so taking the next end in the stream
    // would pick the wrong record.
    const int otherEnd = s.writer.Record(OT_SLUR_END, {350, 0, 360, 10});
    const int end = s.writer.Record(OT_SLUR_END, {390, 0, 400, 10});
    WriteNative<std::uint16_t>(s.writer.At(slur) + 16, 5);
    WriteNative<std::uint16_t>(s.writer.At(otherEnd) + 16, 6);
    WriteNative<std::uint16_t>(s.writer.At(end) + 16, 5);
    CSymbolPair pair(&s.host, 0, slur, ObjTag("slur"));
    EXPECT_EQ(pair.GetEnd().GetPos(), end);
    // The result counts the records held: 2 with an end, 1 when no end has the slur's id, and 0
    // when the tag does not match and there is no start either.
    EXPECT_EQ(pair.FindEnd(), 2);
    EXPECT_EQ(pair.SetHidden(1), 0);
    EXPECT_EQ(s.writer.At(end)[5] & kObjHidden, kObjHidden);
    EXPECT_EQ(s.writer.At(otherEnd)[5] & kObjHidden, 0);

    WriteNative<std::uint16_t>(s.writer.At(end) + 16, 8);
    EXPECT_EQ(pair.FindEnd(), 1) << "no end of its id";
    CSymbolPair none(&s.host, 0, slur, ObjTag("tieb"));
    EXPECT_EQ(none.SetHidden(1), -1);
    EXPECT_EQ(none.FindEnd(), 0);
}
