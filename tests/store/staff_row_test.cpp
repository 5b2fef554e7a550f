// The staff row a cursor selects, as the staff metrics read it from the
// score, and the geometry of records against those metrics.

#include "geometry/scale_ratio.h"
#include "support/score_fixture.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/staff_row.h"
#include "store/vov_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A score of two staves, each 100 units high, with one staff type of the
// given lines and fixed space, and the second stave's entry naming `type`.
struct TypedScore {
    explicit TypedScore(int lines, int fixedSpace, int type, int typeCount = 1)
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. Cursor 0 stays on stave 1, and the tests below rely on that.
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
        StaffTypeTable* types = GetScoreContextHeader(score.context);
        // Independent of the single type filled in below, so a test can claim more types than
        // there are.
        types->m_nCount = static_cast<std::int16_t>(typeCount);
        types->m_aTypes[0] = {static_cast<std::int16_t>(lines), 100,
                              static_cast<std::int16_t>(fixedSpace)};
        SystemStaffTable* table = GetStaffTable(score.context, 0);
        EXPECT_NE(table, nullptr);
        table->m_aEntries[1].m_bStaffType = static_cast<std::uint8_t>(type);
        table->m_aEntries[1].m_bTemplate = 7;
    }
    TestScore score{{.staves = 2}};
};

// A record of `size` bytes with the tag, box and anchor; the body zero.
std::vector<std::uint8_t> record(const char* tag, int size, SRect box, int anchor = 0)
{
    std::vector<std::uint8_t> bytes(size);
    auto* object = reinterpret_cast<VovObject*>(bytes.data());
    std::memcpy(object->m_szTag, tag, 4);
    object->m_bSize = static_cast<std::uint8_t>(size);
    object->m_nAnchorDx = static_cast<std::int16_t>(anchor);
    // Tags ending in '~' or '^' mark parts, which have no box; storing one would write over their
    // body.
    if (tag[3] != '~' && tag[3] != '^')
        object->m_rcBox = box;
    return bytes;
}

// A view of the vector's bytes and not a copy: changes show on both sides, and the reference
// dangles once the vector is resized or destroyed.
VovObject& asObject(std::vector<std::uint8_t>& bytes)
{
    return *reinterpret_cast<VovObject*>(bytes.data());
}

// A staff 400 high with five lines, so four spaces of 100, its top left corner at (1000, 2000).
// Without a ratio it is measured at 1:1.
CStaffMetrics staff400(const CScaleRatio* ratio = nullptr)
{
    CStaffMetrics m;
    m.Init({{1000, 2000, 3000, 2400}, 5, 0, false, std::nullopt}, ratio);
    return m;
}

} // namespace

TEST(StaffRow, ReadsTheStaveAndItsStaffType)
{
    TypedScore s(3, 0, 0);
    const StaffRow row = ReadStaffRow(s.score.context, 0);
    EXPECT_EQ(row.m_rcStave.Height(), 100);
    EXPECT_EQ(row.m_nLines, 3);
    EXPECT_EQ(row.m_nFixedSpace, 0);
    EXPECT_TRUE(row.m_bActive) << "cursor 0 is its own stave";
    ASSERT_TRUE(row.m_bEntryFlag.has_value());
    EXPECT_TRUE(*row.m_bEntryFlag);
    const CStaffMetrics m = StaffMetricsOf(s.score.context, 0, nullptr);
    // Three lines enclose two spaces, so the height of 100 gives 50 each.
    EXPECT_EQ(m.m_nSpaces, 2);
    EXPECT_EQ(m.m_nSpace, 50);
}

// A staff type past the table's count (a file may name one) reads as a
// missing table: five lines and no fixed space.
TEST(StaffRow, AStaffTypePastTheTableIsFiveLines)
{
    struct Row {
        const char* name;
        int lines, fixedSpace, type, typeCount;
        int expectedLines, expectedFixed;
    };
    // The type index is held against both the stored count and the table's real room, as type 20
    // with a count of 30000 shows. A type without lines is dropped whole, its fixed space
    // included, while a negative fixed space becomes 0 and the 4 lines stay.
    const Row rows[] = {
        {"the type in the table", 4, 30, 0, 1, 4, 30},
        {"type 1 of a table of one", 4, 30, 1, 1, 5, 0},
        {"type 200 of a table of one", 4, 30, 200, 1, 5, 0},
        {"a count past the table's room", 4, 30, 20, 30000, 5, 0},
        {"a type without lines", 0, 30, 0, 1, 5, 0},
        {"a negative fixed space", 4, -8, 0, 1, 4, 0},
    };
    for (const Row& row : rows) {
        TypedScore s(row.lines, row.fixedSpace, row.type, row.typeCount);
        const StaffRow read = ReadStaffRow(s.score.context, 0);
        EXPECT_EQ(read.m_nLines, row.expectedLines) << row.name;
        EXPECT_EQ(read.m_nFixedSpace, row.expectedFixed) << row.name;
    }
}

TEST(StaffRow, AnotherCursorsStaveIsNotActive)
{
    TypedScore s(5, 0, 0);
    // Active means being on the stave that cursor 0 has selected, which is stave 1 here. Cursor 2
    // is therefore inactive on stave 0 and active once it moves to stave 1.
    ASSERT_TRUE(s.score.SelectStave(2, 0, 0, 0, 0));
    EXPECT_FALSE(ReadStaffRow(s.score.context, 2).m_bActive);
    ASSERT_TRUE(s.score.SelectStave(2, 0, 0, 0, 1));
    EXPECT_TRUE(ReadStaffRow(s.score.context, 2).m_bActive);
}

TEST(StaffRow, NoStaveGivesAnEmptyRow)
{
    TestScore score;
    // Cursor 1 was never placed, so the row falls back to five lines, and the flag has no value at
    // all, which differs from false.
    const StaffRow row = ReadStaffRow(score.context, 1);
    EXPECT_TRUE(row.m_rcStave.IsEmpty());
    EXPECT_EQ(row.m_nLines, 5);
    EXPECT_FALSE(row.m_bEntryFlag.has_value());
}

TEST(RecordGeometry, DrawRectangles)
{
    const CScaleRatio half{50, 100};
    const CStaffMetrics plain = staff400();
    const CStaffMetrics zoomed = staff400(&half);
    auto clef = record("clef", 18, {10, -20, 60, 40}, 8);
    auto thin = record("barl", 18, {30, 0, 30, 400}, 0);
    auto part = record("tie~", 12, {}, 5);
    LRect out{9, 9, 9, 9};

    // The return value is the record's anchor offset, scaled like the box: 8 at 1:1 and 4 at half
    // size. The box itself is relative to the staff's corner, so left is 1000 + 10.
    EXPECT_EQ(asObject(clef).GetDrawRect(out, &plain), 8);
    EXPECT_EQ(out.left, 1010);
    EXPECT_EQ(out.top, 1980);
    EXPECT_EQ(asObject(clef).GetDrawRect(out, &zoomed), 4);
    EXPECT_EQ(out.left, 500 + 5);
    EXPECT_EQ(out.top, 1000 - 9) << "(-20 x 200 + 200) / 400 truncates toward zero";
    // The same rounding for a positive edge: (40 x 200 + 200) / 400 is 20.5, cut to 20.
    EXPECT_EQ(out.bottom, 1000 + 20);

    // The rectangle still holds the clef's result at this point, so finding it empty afterwards
    // shows that a skipped record clears it.
    EXPECT_EQ(asObject(thin).GetDrawRect(out, &plain), 0) << "no width at 1:1: skipped";
    EXPECT_TRUE(out.IsEmpty());
    asObject(thin).m_nAnchorDx = 2;
    asObject(thin).m_rcBox.right = 31;
    EXPECT_EQ(asObject(thin).GetDrawRect(out, &zoomed), 1);
    EXPECT_EQ(out.Width(), 1) << "a box that scales to nothing is drawn one pixel wide";

    // The anchor of 5 is not returned, since a part has no box to draw.
    EXPECT_EQ(asObject(part).GetDrawRect(out, &plain), 0);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(RecordGeometry, NotePlacement)
{
    const CStaffMetrics m = staff400();
    // Given its full record size because the test sets byte 18, and body bytes past the stated
    // size read as 0.
    auto stem = record("stem", sizeof(StemRecord), {200, 0, 200, 300}, 4);
    auto note = record("not~", 16, {});
    note[9] = 132; // the middle line

    const SPoint down = asObject(note).GetNoteAnchor(asObject(stem), m);
    // Stem x 200 plus its anchor 4 makes 204, less half of the 120-wide head. Both coordinates are
    // relative to the staff, so y = 200 is the middle of its 400 units.
    EXPECT_EQ(down.x, 204 - 60);
    EXPECT_EQ(down.y, 200);
    stem[18] = 0x08; // stem up: the heads right of the stem x
    note[10] = 0x80; // and on the far side
    const SPoint up = asObject(note).GetNoteAnchor(asObject(stem), m);
    EXPECT_EQ(up.x, 204 - 60 + 120 + 100);
    // 200 + 4 + 7, unscaled because no metrics are passed.
    EXPECT_EQ(asObject(stem).GetX(7, nullptr), 211);
    EXPECT_EQ(asObject(stem).AdjustX(0, 7), 7);

    // Only left is an input, the x to place the head against; the call fills in the other edges.
    LRect head{500, 0, 0, 0};
    asObject(note).PlaceTextItem(13, head, m);
    // The head is one space of 100 high, centred on the note's line at 200.
    EXPECT_EQ(head.top, 200 - 50);
    EXPECT_EQ(head.bottom, 250);
    EXPECT_EQ(head.right, 620);
    note[10] = 0x40; // left of the x
    // Set afresh because the first call wrote into the rectangle. The head now ends at x = 500
    // where it began there before.
    head = {500, 0, 0, 0};
    asObject(note).PlaceTextItem(13, head, m);
    EXPECT_EQ(head.left, 380);
    EXPECT_EQ(head.right, 500);
}

TEST(RecordGeometry, SmallEditsAndTests)
{
    auto stem = record("stem", sizeof(StemRecord), {1, 2, 3, 4});
    EXPECT_FALSE(asObject(stem).HasArticulation());
    stem[25] = 0x40;
    EXPECT_TRUE(asObject(stem).HasArticulation());

    stem[19] = 0x0B;
    asObject(stem).SetBoundsAndHighNibble({5, 6, 7, 8}, 0x30);
    // Only the high four bits are replaced; the low 0xB survives.
    EXPECT_EQ(stem[19], 0x3B);
    // The point is the box's own bottom right corner, so Contains counts those edges as inside,
    // unlike PtInSRect.
    EXPECT_TRUE(asObject(stem).m_rcBox.Contains(7, 8));
    asObject(stem).SetAnchorPoint(110, 220, 100, 200, 3);
    // The point is stored relative to the given origin: 110 - 100 = 10 and 220 - 200 = 20.
    EXPECT_EQ(asObject(stem).m_rcBox.left, 10);
    EXPECT_EQ(asObject(stem).m_rcBox.bottom, 20);
    EXPECT_EQ(asObject(stem).m_nAnchorDx, 3);

    // A part has no box: its body is left alone.
    auto part = record("tie~", 12, {});
    part[8] = 0x55;
    asObject(part).SetBounds({1, 1, 2, 2});
    asObject(part).SetAnchorPoint(1, 1, 0, 0, 0);
    EXPECT_EQ(part[8], 0x55);

    // Body bytes past the record's size read as 0.
    auto shortStem = record("stem", 16, {});
    // HasArticulation looks at byte 25, which a 16-byte record does not have; without the size
    // check it would read beyond the vector.
    EXPECT_FALSE(asObject(shortStem).HasArticulation());
}

TEST(RecordGeometry, CustomTuplets)
{
    struct Row {
        int count, span;
        bool custom;
    };
    // The pair decides and not the count alone: 5:4 is ordinary while 5:2 is custom.
    const Row rows[] = {{3, 2, false}, {2, 3, false}, {4, 3, false}, {5, 4, false},
                        {6, 4, false}, {7, 2, false}, {5, 2, true},  {9, 8, true}};
    for (const Row& row : rows) {
        auto tuplet = record("tupl", 30, {});
        tuplet[24] = static_cast<std::uint8_t>(row.count);
        tuplet[25] = static_cast<std::uint8_t>(row.span);
        EXPECT_EQ(asObject(tuplet).IsCustomTuplet(), row.custom) << row.count << ":" << row.span;
    }
    auto beam = record("beam", 26, {});
    // The body is zero, and the answer is still false: a record that is not a tuplet is not a
    // custom one.
    EXPECT_FALSE(asObject(beam).IsCustomTuplet());
}
