/*
 * Checks the cursor that keeps free texts on a stave. A text is split in two: a 20-byte record in
 * the stream holds an index, and the string with its style lies in the stave's text table under
 * that index. The tests insert, change and delete through cursors, then look at record and table
 * to see that both halves agree. The last two turn a text into bytes and paste it into another
 * score.
 */
#include "support/stave_stream_fixture.h"
#include "store/records/mark_records.h"
#include "store/text_cursor.h"
#include "store/text_table.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// A stave at page (100, 200), 40 high.
struct TextStave : PlacedStave {
    const TextRecord& text(int offset)
    {
        return *reinterpret_cast<const TextRecord*>(writer.At(offset));
    }
};

} // namespace

TEST(TextCursor, InsertStoresTheStringAndItsIndex)
{
    TextStave s;
    CTextCursor cursor(&s.host, 0, -1);
    const int offset = cursor.Insert({400, 210, 450, 230}, "Allegro");
    ASSERT_EQ(offset, 18);
    // A new stave's text table is 4 long, and the first string's index is that length.
    EXPECT_EQ(s.text(offset).m_nText, 4);
    EXPECT_EQ(s.text(offset).m_wFlags, 0);
    EXPECT_STREQ(cursor.GetText(), "Allegro");
    EXPECT_NE(cursor.GetTextEntry(), nullptr);
    EXPECT_EQ(cursor.GetTextFont(), s.host.GetTextStyles()->GetAt(0));
}

TEST(TextCursor, ATextLeftOfTheStaveKeepsItsBoxWithItsAnchorOnTheStave)
{
    TextStave s;
    const int early = s.writer.Record(OT_FING, {5, 0, 6, 10});
    CTextCursor cursor(&s.host, 0, -1);
    const int offset = cursor.Insert({90, 210, 130, 230}, "rit.");
    ASSERT_GT(offset, 0);
    EXPECT_LT(offset, early + 18) << "placed as if at stave x 1, before the record at x 5";
    LRect box;
    // The stave begins at page x 100, so the box runs from 90 - 100 = -10 to 130 - 100 = 30. The
    // anchor stays at stave x 1, and GetBounds returns its distance from the box's left edge: 1 -
    // (-10) = 11.
    EXPECT_EQ(cursor.GetBounds(box), 11);
    EXPECT_EQ(box.left, -10);
    EXPECT_EQ(box.right, 30);
}

TEST(TextCursor, SetTextAddsReplacesAndRemoves)
{
    TextStave s;
    CTextCursor cursor(&s.host, 0, -1);
    const int offset = cursor.Insert({400, 210, 450, 230}, "a");
    EXPECT_EQ(cursor.SetText("b"), 4) << "same length: same index";
    // Null removes the string but leaves the record. The table is then back to its empty length of
    // 4, so the next string gets index 4 again.
    EXPECT_EQ(cursor.SetText(nullptr), 0);
    EXPECT_EQ(s.text(offset).m_nText, 0);
    EXPECT_EQ(s.stave()->m_nTextTableLength, 4);
    EXPECT_EQ(cursor.SetText("again"), 4);
    EXPECT_EQ(cursor.SetTextAttr(s.host.GetTextStyles()->GetCount()), 0);
    EXPECT_EQ(cursor.GetTextAttr(false), 0);
    EXPECT_EQ(cursor.SetTextAttr(3), 3);
    EXPECT_EQ(cursor.GetTextAttr(true), 3);

    CTextCursor empty(&s.host, 0, s.writer.Record(OT_TEXT));
    EXPECT_EQ(empty.SetTextAttr(3), 3) << "no string: the argument back";
    EXPECT_EQ(empty.GetTextAttr(true), 0);
    CTextCursor notText(&s.host, 0, s.writer.Record(OT_FING));
    EXPECT_EQ(notText.SetText("x"), 0);
    // A detached record belongs to no stave and so has no text table to put a string in.
    CTextCursor detached;
    detached.CreateDetached(ObjTag("text"), 20);
    EXPECT_EQ(detached.SetText("x"), 0);
}

TEST(TextCursor, DeletingATextRemovesItsStringFirst)
{
    TextStave s;
    CTextCursor first(&s.host, 0, -1);
    first.Insert({400, 210, 450, 230}, "one");
    CTextCursor second(&s.host, 0, -1);
    const int offset = second.Insert({600, 210, 650, 230}, "two");
    const int used = s.stave()->m_nUsed;
    CTextCursor remover(&s.host, 0, -1);
    EXPECT_EQ(remover.DeleteTextAt(410, 220), 1);
    EXPECT_EQ(s.stave()->m_nUsed, used - 20);
    // Each string takes 4 + 3 + 1 = 8 bytes, so "two" had index 12 and falls to 4, while its
    // record moves down by the 20 bytes of the deleted one.
    EXPECT_EQ(s.text(offset - 20).m_nText, 4) << "the other text's index came down";
    CTextCursor remaining(&s.host, 0, offset - 20);
    EXPECT_STREQ(remaining.GetText(), "two");
    EXPECT_EQ(remover.DeleteTextAt(410, 220), 0);
}

TEST(TextCursor, TheSerialisedFormIsRecordStyleStringAndZero)
{
    TextStave s;
    CTextCursor cursor(&s.host, 0, -1);
    cursor.Insert({400, 210, 450, 230}, "dolce");
    cursor.SetTextAttr(2);
    // With null nothing is written and the length comes back, so a caller can size its buffer
    // first.
    const int length = cursor.Serialize(nullptr);
    EXPECT_EQ(length, 20 + 2 + 5 + 1);
    std::vector<std::uint8_t> data(length);
    EXPECT_EQ(cursor.Serialize(data.data()), length);
    EXPECT_EQ(std::memcmp(data.data(), cursor.GetObject(), 20), 0);
    EXPECT_EQ(data[20], 2);
    EXPECT_EQ(data[21], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&data[22]), "dolce");
    EXPECT_EQ(cursor.GetSerializedSize(data.data(), data.size()), length);
    EXPECT_EQ(cursor.GetSerializedSize(data.data(), data.size() - 1), -1)
        << "the zero byte is missing";
    EXPECT_EQ(cursor.GetSerializedSize(nullptr, 0), 20);
}

TEST(TextCursor, APastedTextBringsItsStringAndStyle)
{
    TextStave s;
    CTextCursor source(&s.host, 0, -1);
    source.Insert({400, 210, 450, 230}, "espressivo");
    source.SetTextAttr(4);
    std::vector<std::uint8_t> data(source.Serialize(nullptr));
    source.Serialize(data.data());

    TestScore other;
    TestScoreHost host(other);
    // The target cursor works on the host's selected stave, so one must be selected before the
    // paste.
    ASSERT_TRUE(other.SelectStave(0, 0, 0, 0, 0));
    CTextCursor target(&host, 0, -1);
    int offset = -1;
    EXPECT_EQ(target.PasteSerialized(data.data(), data.size(), &offset),
              static_cast<int>(data.size()));
    ASSERT_GT(offset, 0);
    CTextCursor pasted(&host, 0, offset);
    EXPECT_STREQ(pasted.GetText(), "espressivo");
    EXPECT_EQ(pasted.GetTextAttr(true), 4);
    LRect box;
    EXPECT_EQ(pasted.GetBounds(box), 0) << "no view to fit the box: anchor dx 0";
    EXPECT_EQ(box.Width(), 50);
    EXPECT_EQ(box.Height(), 20);
}
