/*
 * Exercises the cursor that walks, searches, inserts and removes records in a stave's object
 * stream, and that can also hold a record detached from any score. A fresh stave has two 18-byte
 * records, its begin at offset 0 and its end at 18, and the tests add the marks they need. Boxes
 * are stored relative to the stave, so calls that take page points or rectangles go through the
 * stave's origin first. A position is a byte offset with -1 for none, and inserting or removing a
 * record shifts the offsets of those behind it.
 */
#include "support/stave_stream_fixture.h"
#include "store/obj_cursor.h"
#include "store/records/mark_records.h"
#include "store/tagged_cursors.h"

#include <gtest/gtest.h>

namespace
{

// One stave of height 40 at page (100, 200), selected in cursor 0.

} // namespace

TEST(ObjCursor, NextFromAFreshCursorLandsOnTheFirstObject)
{
    PlacedStave s;
    CObjCursor cursor(&s.host, 0, -1);
    // From position -1 the first step lands on offset 0 instead of passing over it.
    EXPECT_EQ(cursor.Next(), 0);
    EXPECT_EQ(cursor.Next(), 18);
    EXPECT_EQ(cursor.Next(), -1) << "past the stave-end object";
}

TEST(ObjCursor, FindAtNeverReturnsTheStaveBegin)
{
    PlacedStave s;
    const auto* begin = reinterpret_cast<const VovObject*>(GetObjectStream(s.score.context, 0));
    CObjCursor cursor(&s.host, 0, -1);
    // Tag 0 asks for no particular type, so only the rule about the stave begin can keep this
    // record out.
    EXPECT_EQ(cursor.FindAt(begin->m_rcBox.left, begin->m_rcBox.top, 0), -1)
        << "the stave-begin object holds the point but is never a candidate";
    const int fing = s.writer.Record(OT_FING, {50, 5, 60, 15});
    EXPECT_EQ(cursor.FindAt(55, 10, ObjTag("fing")), fing);
}

TEST(ObjCursor, FindAtIncludesEdgesAndFindNearExcludesRightAndBottom)
{
    PlacedStave s;
    const int fing = s.writer.Record(OT_FING, {50, 5, 60, 15});
    CObjCursor cursor(&s.host, 0, -1);
    struct Row {
        const char* name;
        // The margins dx and dy are used by FindNear alone; the FindAt rows leave them 0.
        int x, y, dx, dy;
        bool near;
        int expected;
    };
    // The box is 50 to 60 by 5 to 15. A margin of 3 widens it to 47 to 63 by 2 to 18, so (62, 17)
    // is inside, while x 63 is the widened right edge and already outside.
    const Row rows[] = {
        {"right edge, exact", 60, 10, 0, 0, false, fing},
        {"bottom edge, exact", 55, 15, 0, 0, false, fing},
        {"right edge, near", 60, 10, 0, 0, true, -1},
        {"widened right edge excluded", 63, 10, 3, 0, true, -1},
        {"inside the widening", 62, 17, 3, 3, true, fing},
        {"left of the box", 49, 10, 0, 0, false, -1},
    };
    for (const Row& row : rows) {
        const int found = row.near ? cursor.FindNear(row.x, row.y, ObjTag("fing"), row.dx, row.dy)
                                   : cursor.FindAt(row.x, row.y, ObjTag("fing"));
        EXPECT_EQ(found, row.expected) << row.name;
    }
}

TEST(ObjCursor, PagePointSearchesGoThroughTheStaveOrigin)
{
    // The stave's origin is (100, 200): a page point 100 right and 200 down
    // of the stave point FindAt and FindNear take.
    PlacedStave s;
    const int fing = s.writer.Record(OT_FING, {50, 5, 60, 15});
    // This box lies above the stave, hence the negative y; on the page it covers 180 to 220 by 160
    // to 200.
    const int diagram = s.writer.Record(OT_GUCH, {80, -40, 120, 0});
    CObjCursor cursor(&s.host, 0, -1);
    struct Row {
        const char* name;
        int x, y;
        int expected;
    };
    // Page point (200, 180) becomes stave point (100, -20), inside the diagram. The last row
    // passes (100, -20) as a page point, which becomes (0, -220) and finds nothing.
    const Row diagrams[] = {
        {"inside", 200, 180, diagram},
        {"left and top edges", 180, 160, diagram},
        {"right and bottom edges", 220, 200, diagram},
        {"right of it", 221, 180, -1},
        {"a fingering is no diagram", 155, 210, -1},
        {"the stave point taken as a page point", 100, -20, -1},
    };
    for (const Row& row : diagrams)
        EXPECT_EQ(cursor.FindChordDiagramAt(row.x, row.y), row.expected) << row.name;
    // With margins 3 and 2 the fingering's page box of 150 to 160 by 205 to 215 grows to 147 to
    // 163 by 203 to 217, with 163 and 217 outside.
    const Row near[] = {
        {"inside the margin left", 148, 210, fing},
        {"inside the margin below", 155, 216, fing},
        {"past the margin", 146, 210, -1},
        {"the widened right edge", 163, 210, -1},
    };
    for (const Row& row : near)
        EXPECT_EQ(cursor.FindNearPoint(row.x, row.y, ObjTag("fing"), 3, 2), row.expected)
            << row.name;
}

TEST(ObjCursor, InsertAtWidensAnEmptyRectangleByAQuarterOfTheStave)
{
    struct Row {
        const char* name;
        LRect page;
        LRect box;
        int dx;
    };
    // Page point (400, 210) is stave point (300, 10). The empty rectangle grows by 40 / 4 = 10 on
    // all four sides to 290 to 310 by 0 to 20, and that 10 is kept with the box; a rectangle with
    // a size is only moved to stave coordinates.
    const Row rows[] = {
        {"empty", {400, 210, 400, 210}, {290, 0, 310, 20}, 10},
        {"not empty", {400, 210, 420, 230}, {300, 10, 320, 30}, 0},
    };
    for (const Row& row : rows) {
        PlacedStave s;
        CObjCursor cursor(&s.host, 0, -1);
        const int offset = cursor.InsertAt(row.page, ObjTag("fing"), 18);
        ASSERT_EQ(offset, 18) << row.name << ": before the stave-end object";
        LRect box;
        // GetBounds returns the widening stored with the box and no success flag, so 0 is a normal
        // answer here.
        EXPECT_EQ(cursor.GetBounds(box), row.dx) << row.name;
        EXPECT_EQ(box.left, row.box.left) << row.name;
        EXPECT_EQ(box.top, row.box.top) << row.name;
        EXPECT_EQ(box.right, row.box.right) << row.name;
        EXPECT_EQ(box.bottom, row.box.bottom) << row.name;
        EXPECT_TRUE(HasTag(cursor.GetObject(), "fing"));
        // The insertion also makes the new record the current object of the cursor's slot, which
        // other code on the same cursor number reads.
        EXPECT_EQ(GetCurrentIterSlot(s.score.context, 0)->m_nObject, offset);
    }
}

TEST(ObjCursor, BoundsAreRefusedForPartsWithoutABox)
{
    PlacedStave s;
    // For these part types both calls return 0 and touch nothing. Callers of GetBounds must give
    // the rectangle a value beforehand, as a refusal leaves it as it was.
    for (int type :
         {OT_BEAM_PART, OT_TUPL_PART, OT_PEDD_PART, OT_ALL8_PART, OT_RITT_PART, OT_CRES_PART}) {
        const int offset = s.writer.Record(type);
        CObjCursor cursor(&s.host, 0, offset);
        LRect rect{1, 2, 3, 4};
        EXPECT_EQ(cursor.SetBounds({5, 6, 7, 8}, 2), 0) << g_VovObjTypes[type].m_szTag;
        EXPECT_EQ(cursor.GetBounds(rect), 0) << g_VovObjTypes[type].m_szTag;
        EXPECT_EQ(rect.left, 1) << "untouched";
    }
    const int fing = s.writer.Record(OT_FING);
    CObjCursor cursor(&s.host, 0, fing);
    // The second argument, 3, is the value GetBounds hands back below; the 1 returned here means
    // that the box was stored.
    EXPECT_EQ(cursor.SetBounds({5, 6, 70000, 8}, 3), 1);
    LRect rect;
    EXPECT_EQ(cursor.GetBounds(rect), 3);
    // Box edges are 16-bit, so 70000 is stored as 70000 - 65536 = 4464 with no error.
    EXPECT_EQ(rect.right, static_cast<std::int16_t>(70000)) << "cut to 16 bits";
}

TEST(ObjCursor, PageBoundsGoThroughTheStaveOrigin)
{
    PlacedStave s;
    CObjCursor cursor(&s.host, 0, s.writer.Record(OT_FING, {10, 5, 20, 15}));
    LRect page;
    // Adds the origin (100, 200) to the stored corner (10, 5). SetPageBounds below subtracts it
    // again, so page (130, 210) is stored as (30, 10).
    cursor.GetPageBounds(page);
    EXPECT_EQ(page.left, 110);
    EXPECT_EQ(page.top, 205);
    cursor.SetPageBounds({130, 210, 140, 220}, 0);
    LRect box;
    cursor.GetBounds(box);
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.top, 10);
}

TEST(ObjCursor, SetHiddenModes)
{
    PlacedStave s;
    CObjCursor cursor(&s.host, 0, s.writer.Record(OT_FING));
    struct Row {
        int mode;
        int was;
        int now;
    };
    // The rows share one record and must stay in order, as each one starts from the state the row
    // before left. Mode 1 hides, 0 shows and 2 toggles.
    const Row rows[] = {{1, 0, 1}, {5, 1, 1}, {2, 1, 0}, {2, 0, 1}, {0, 1, 0}};
    for (const Row& row : rows) {
        // The return value is the state before the call, so the new state has to be asked for
        // separately.
        EXPECT_EQ(cursor.SetHidden(row.mode), row.was) << "mode " << row.mode;
        // Mode 9 changes nothing and serves as a query. If it did change the state, the next row's
        // earlier state would no longer match.
        EXPECT_EQ(cursor.SetHidden(9), row.now) << "mode " << row.mode;
    }
    CObjCursor none;
    EXPECT_EQ(none.SetHidden(1), -1);
}

TEST(ObjCursor, DestroyingACursorLeavesItsRecordAndDiscardRemovesIt)
{
    PlacedStave s;
    const int fing = s.writer.Record(OT_FING);
    const int used = s.stave()->m_nUsed;
    {
        // The scope ends at once, so only the destructor runs. A bound cursor doesn't own the
        // record it stands on.
        CObjCursor cursor(&s.host, 0, fing);
    }
    EXPECT_EQ(s.stave()->m_nUsed, used);
    CObjCursor cursor(&s.host, 0, fing);
    // Discard takes the record out of the stream, in contrast to the destructor above. The stave
    // is back to two records with the last at 18, and the cursor has no position any more.
    EXPECT_EQ(cursor.Discard(), 1);
    EXPECT_EQ(s.stave()->m_nUsed, used - 18);
    EXPECT_EQ(s.stave()->m_nLastObject, 18);
    EXPECT_EQ(cursor.GetPos(), -1);
    EXPECT_EQ(GetObjectStream(s.score.context, 0)[s.stave()->m_nUsed], 0) << "freed tail zeroed";
}

TEST(ObjCursor, RemoveObjectRefusesTheStaveEdgesAndNonPositiveCounts)
{
    PlacedStave s;
    CObjCursor begin(&s.host, 0, 0);
    EXPECT_EQ(begin.RemoveObject(-1), 0);
    // Without its begin or end record the stream would lose its frame, so both refuse the same
    // call with 0.
    CObjCursor end(&s.host, 0, 18);
    EXPECT_EQ(end.RemoveObject(-1), 0);
    CObjCursor fing(&s.host, 0, s.writer.Record(OT_FING));
    EXPECT_EQ(fing.RemoveObject(0), 0);
    EXPECT_EQ(fing.RemoveObject(-2), 0);
}

TEST(ObjCursor, ABorrowedRecordOutlivesTheCursorAndAnOwnedOneDiesWithIt)
{
    // The record lives on the stack, so a cursor that freed what it was given by SetDetached would
    // break here.
    SmallMarkRecord record{};
    StampObjectType(&record, OT_FING);
    {
        CObjCursor cursor;
        EXPECT_EQ(cursor.SetDetached(reinterpret_cast<std::uint8_t*>(&record)), 1);
        // A null record is refused with 0.
        EXPECT_EQ(cursor.SetDetached(nullptr), 0);
    }
    EXPECT_TRUE(HasTag(&record, "fing")) << "the borrowed record is left alone";

    CObjCursor owner;
    ASSERT_EQ(owner.CreateDetached(ObjTag("bowg"), 18), 1);
    EXPECT_FALSE(owner.IsBound());
    EXPECT_TRUE(HasTag(owner.GetObject(), "bowg"));
    // Byte 4 of the record holds its size.
    EXPECT_EQ(owner.GetObject()[4], 18);
    // The size is refused, but the record held until then is gone as well: a failed CreateDetached
    // leaves the cursor empty, not as it was.
    EXPECT_EQ(owner.CreateDetached(ObjTag("bowg"), 0), 0);
    EXPECT_EQ(owner.GetObject(), nullptr) << "the earlier record was released";
}

// A copied cursor used to own the record as well, and both freed it.
TEST(ObjCursor, OwnershipOfADetachedRecordMovesAndIsNeverShared)
{
    // Held by pointer so that the first owner can be destroyed below while the cursor it was moved
    // to lives on.
    auto owner = std::make_unique<CObjCursor>();
    ASSERT_EQ(owner->CreateDetached(ObjTag("brth"), 18), 1);
    {
        // Copying and Assign both hand over the bare pointer without ownership. Such a cursor must
        // not outlive the owner, or its pointer dangles.
        CObjCursor copy(*owner);
        EXPECT_EQ(copy.GetObject(), owner->GetObject()) << "the copy borrows";
        CObjCursor assigned;
        assigned.Assign(*owner);
        EXPECT_EQ(assigned.GetObject(), owner->GetObject());
    }
    EXPECT_TRUE(HasTag(owner->GetObject(), "brth")) << "the copies freed nothing";

    // A move passes the ownership on and empties the source, so destroying the source afterwards
    // can't free the record.
    CObjCursor moved(std::move(*owner));
    EXPECT_EQ(owner->GetObject(), nullptr);
    owner.reset();
    EXPECT_TRUE(HasTag(moved.GetObject(), "brth")) << "the moved-to cursor owns it now";

    CObjCursor target;
    // Move assignment follows the same rule as the move constructor.
    target = std::move(moved);
    EXPECT_EQ(moved.GetObject(), nullptr);
    EXPECT_TRUE(HasTag(target.GetObject(), "brth"));
}

TEST(ObjCursor, BindingAcceptsOnlyAScoreAndANumberFrom0To3)
{
    PlacedStave s;
    struct Row {
        const char* name;
        IScoreHost* score;
        int cursor;
        bool bound;
    };
    // Cursor numbers run from 0 to 3. With a bad number or no score the cursor stays unbound and
    // drops the position it was given, so GetPos gives -1 and not 18.
    const Row rows[] = {{"null score", nullptr, 0, false},
                        {"number 4", &s.host, 4, false},
                        {"number -1", &s.host, -1, false},
                        {"number 3", &s.host, 3, true}};
    for (const Row& row : rows) {
        CObjCursor cursor(row.score, row.cursor, 18);
        EXPECT_EQ(cursor.IsBound(), row.bound) << row.name;
        EXPECT_EQ(cursor.GetPos(), row.bound ? 18 : -1) << row.name;
    }
    CObjCursor cursor(&s.host, 1, 5);
    // Number 7 is out of range, so the requested position 9 is ignored too; the cursor remains on
    // number 1 at position 5.
    EXPECT_EQ(cursor.Attach(&s.host, 7, 9), 5) << "an invalid number keeps the old binding";
    EXPECT_EQ(cursor.GetCursor(), 1);
}

TEST(ObjCursor, MoveToCursorCopiesTheStaveAndRefusesItsOwnNumber)
{
    PlacedStave s;
    CObjCursor cursor(&s.host, 0, 18);
    CObjCursorSave save;
    // Moving to the number it already has is refused before anything is written to the save
    // record.
    EXPECT_FALSE(cursor.MoveToCursor(0, &save));
    EXPECT_EQ(save.m_pScore, nullptr) << "nothing recorded";
    // Number 2 gets the same stave selected as number 0. Offset 18 therefore still means the
    // stave-end record, as the last check shows, and the save keeps the old number 0.
    EXPECT_TRUE(cursor.MoveToCursor(2, &save));
    EXPECT_EQ(cursor.GetCursor(), 2);
    EXPECT_EQ(GetStaveIndex(s.score.context, 2), 0);
    EXPECT_EQ(save.m_nCursor, 0);
    EXPECT_FALSE(save.m_bRestore);
    EXPECT_TRUE(HasTag(cursor.GetObject(), "send"));
}

TEST(ObjCursor, InsertAtCurrentGoesBeforeTheCurrentRecord)
{
    PlacedStave s;
    const int bowg = s.writer.Record(OT_BOWG, {50, 0, 60, 10});
    CObjCursor cursor(&s.host, 0, bowg);
    // The new record takes over the offset of the current one, which moves back by the 18 bytes
    // inserted. An offset remembered from before now points at the new record.
    EXPECT_EQ(cursor.InsertAtCurrent({140, 200, 150, 210}, ObjTag("fing"), 18, OT_FING), bowg);
    EXPECT_TRUE(HasTag(GetObjectStream(s.score.context, 0) + bowg + 18, "bowg"));
    // The stave begin has to remain the first record, so an insertion in front of it is refused
    // with -1.
    CObjCursor atBegin(&s.host, 0, 0);
    EXPECT_EQ(atBegin.InsertAtCurrent({}, ObjTag("fing"), 18, OT_FING), -1)
        << "nothing goes before the stave-begin object";
}

TEST(ObjCursor, PastingARecordOfAnotherTagGivesMinusOneAndInsertsNothing)
{
    PlacedStave s;
    SmallMarkRecord breath{};
    StampObjectType(&breath, OT_BRTH);
    CFingeringCursor cursor(&s.host, 0, -1);
    const int used = s.stave()->m_nUsed;
    // Starts at a value that is neither a result nor the failure mark, so the -1 below must come
    // from the call.
    int offset = 7;
    // The fingering cursor compares the record's tag with its own kind before it touches the
    // stream, which is why the used size stays the same.
    EXPECT_EQ(cursor.PasteSerialized(reinterpret_cast<const std::uint8_t*>(&breath), sizeof breath,
                                     &offset),
              -1);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(s.stave()->m_nUsed, used);
    // A plain CObjCursor has no kind to compare with, so it refuses the same record.
    CObjCursor plain(&s.host, 0, -1);
    EXPECT_EQ(plain.PasteSerialized(reinterpret_cast<const std::uint8_t*>(&breath), sizeof breath,
                                    &offset),
              -1)
        << "a cursor of no kind takes nothing";
}

TEST(ObjCursor, ASerialisedMarkPastesAtItsBoxAndIsPlacedByTheView)
{
    PlacedStave s;
    const int fing = s.writer.Record(OT_FING, {300, 4, 310, 14});
    // A byte behind the common header, set so that the comparison at the end would notice lost
    // mark data.
    s.writer.At(fing)[16] = 7;
    CFingeringCursor source(&s.host, 0, fing);
    // Serialize with a null buffer only returns the size needed; the second call fills a buffer of
    // that size.
    std::vector<std::uint8_t> data(source.Serialize(nullptr));
    ASSERT_EQ(data.size(), 18u);
    source.Serialize(data.data());

    // A second score with its own host, so nothing but the serialized bytes can carry the mark
    // across.
    TestScore other;
    TestScoreHost host(other);
    ASSERT_TRUE(other.SelectStave(0, 0, 0, 0, 0));
    CFingeringCursor target(&host, 0, -1);
    int offset = -1;
    // Returns the bytes taken from the data, while the place of the new record comes back through
    // the offset.
    EXPECT_EQ(target.PasteSerialized(data.data(), data.size(), &offset), 18);
    ASSERT_EQ(offset, 18);
    const std::uint8_t* pasted = GetObjectStream(other.context, 0) + offset;
    EXPECT_EQ(std::memcmp(pasted, data.data(), 18), 0);
    // The host is asked exactly once to place a mark, and it is told the tag of the pasted one.
    EXPECT_EQ(host.m_aPlacedMarks, std::vector<std::uint32_t>{ObjTag("fing")});
}

TEST(ObjCursor, FindLastBeforeFindsTheLastRecordOfATagBeforeAnOffset)
{
    PlacedStave s;
    const int first = s.writer.Record(OT_FING);
    const int second = s.writer.Record(OT_FING);
    const int bowg = s.writer.Record(OT_BOWG);
    CObjCursor cursor(&s.host, 0, 0);
    EXPECT_EQ(cursor.FindLastBefore(bowg, ObjTag("fing")), second);
    // Sets the cursor back to the stave begin, so the next search doesn't depend on where the last
    // one left it.
    cursor.SetPos(0);
    // The limit itself is excluded: the fingering at that offset doesn't count, which leaves the
    // first one.
    EXPECT_EQ(cursor.FindLastBefore(second, ObjTag("fing")), first);
    cursor.SetPos(0);
    EXPECT_EQ(cursor.FindLastBefore(bowg, ObjTag("brth")), -1);
}

TEST(ObjCursor, DeleteAtRemovesTheRecordUnderAPagePoint)
{
    PlacedStave s;
    s.writer.Record(OT_FING, {10, 0, 20, 10});
    const int used = s.stave()->m_nUsed;
    CObjCursor cursor(&s.host, 0, -1);
    // Page x 500 is stave x 400, far from the box, and the return value 0 says nothing was
    // deleted.
    EXPECT_EQ(cursor.DeleteAt(500, 205, ObjTag("fing")), 0);
    // Page point (115, 205) is stave point (15, 5), inside 10 to 20 by 0 to 10.
    EXPECT_EQ(cursor.DeleteAt(115, 205, ObjTag("fing")), 1);
    EXPECT_EQ(s.stave()->m_nUsed, used - 18);
}

TEST(ObjCursor, AnUnboundCursorHasNoRecordAndFailsQuietly)
{
    // Without a score each call has its own failure value: null for pointers, -1 for offsets and 0
    // for the calls that report success.
    CObjCursor cursor;
    EXPECT_EQ(cursor.GetObject(), nullptr);
    EXPECT_EQ(cursor.Next(), -1);
    EXPECT_EQ(cursor.InsertAt({}, ObjTag("fing"), 18), -1);
    EXPECT_EQ(cursor.Discard(), 0);
    EXPECT_EQ(cursor.GetStave(), nullptr);
    LRect rect{1, 1, 2, 2};
    // The rectangle keeps its values when the conversion fails, so a caller has to look at the
    // result before using it as stave coordinates.
    EXPECT_EQ(cursor.PageToStaveRect(rect), 0);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(SetObjectBoxSize(nullptr, 1, 1), 0);
}

TEST(ObjCursor, SetObjectBoxSizeKeepsTheCorner)
{
    SmallMarkRecord record{};
    record.m_Header.m_rcBox = {10, 20, 11, 21};
    // The arguments are a width and a height, not edges: the corner (10, 20) stays, the right edge
    // becomes 10 + 30 = 40 and the bottom 20 + 40 = 60.
    EXPECT_EQ(SetObjectBoxSize(&record, 30, 40), 1);
    EXPECT_EQ(record.m_Header.m_rcBox.right, 40);
    EXPECT_EQ(record.m_Header.m_rcBox.bottom, 60);
}
