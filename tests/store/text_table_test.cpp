/*
 * Checks the text table at the end of a stave's block, which grows downwards from the block's end.
 * An index is the distance from that end down to an entry's 4-byte head (length, then style), and
 * the string lies below the head. Adding puts an entry where the terminator was; removing moves
 * the later ones and lowers the references to them in the records. Table, free space, records and
 * a 44-byte header share one block, so the tests also watch the sizes and try damaged tables.
 */
#include "support/stave_stream_fixture.h"
#include "store/records/mark_records.h"
#include "store/text_table.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

struct TableStave : OneStave {
    CStaveTextTable table{&host, 0};

    // Both pointers are worked out anew on each call, because adding an entry may enlarge the
    // block and make older ones stale.
    std::uint8_t* block() { return table.GetStave(); }
    std::uint8_t* end() { return block() + stave()->m_nSize; }
};

int readWord(const std::uint8_t* at)
{
    // memcpy because the word may lie at an odd address, which a cast pointer must not read.
    std::int16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

} // namespace

TEST(StaveTextTable, TheFirstEntryOfAnEmptyTableHasIndex4)
{
    TableStave s;
    const int free = s.stave()->m_nFree;
    ASSERT_EQ(s.stave()->m_nTextTableLength, 4);
    EXPECT_EQ(s.table.AddEntry("abc"), 4);
    // The length counts the head and the zero byte: 4 + 3 + 1 = 8.
    EXPECT_EQ(s.table.GetEntryLength(4), 8);
    EXPECT_EQ(s.stave()->m_nTextTableLength, 12);
    EXPECT_EQ(s.stave()->m_nFree, free - 8);
    EXPECT_EQ(readWord(s.end() - 4), 8) << "the head: the entry's length";
    EXPECT_EQ(readWord(s.end() - 2), 0) << "the head: style 0";
    EXPECT_STREQ(reinterpret_cast<const char*>(s.end() - 8), "abc");
    // The terminator is a head of zeros, as far from the end as the table is long. The next
    // entry's head takes its place, so that entry's index is the length before the addition.
    EXPECT_EQ(readWord(s.end() - 12), 0) << "the terminator lies 12 bytes below the end";
    EXPECT_EQ(readWord(s.end() - 10), 0);
    EXPECT_STREQ(s.table.GetString(4), "abc");
    EXPECT_EQ(s.table.AddEntry("de"), 12) << "the next index is the old table length";
}

TEST(StaveTextTable, RemovingAnEntryLowersTheReferencesAboveIt)
{
    struct Row {
        const char* name;
        int type;
        int at; // the reference's byte
    };
    const Row rows[] = {{"chord lyric", OT_VRTE, 22},
                        {"grace chord lyric", OT_GRCN, 22},
                        {"free text", OT_TEXT, 16}};
    for (const Row& row : rows) {
        TableStave s;
        const int first = s.table.AddEntry("first");
        const int second = s.table.AddEntry("second");
        const int keeper = s.writer.Record(row.type);
        std::memcpy(s.writer.At(keeper) + row.at, &second, 2);
        const int removed = s.table.RemoveEntry(first);
        // "first" takes 4 + 5 + 1 = 10 bytes, and "second" takes 11 at index 14. After the removal
        // "second" has index 4, and the record's reference must follow or it would no longer lead
        // to the string.
        EXPECT_EQ(removed, 10) << row.name;
        EXPECT_EQ(readWord(s.writer.At(keeper) + row.at), second - removed) << row.name;
        EXPECT_STREQ(s.table.GetString(second - removed), "second") << row.name;
        EXPECT_EQ(s.stave()->m_nTextTableLength, 4 + 11) << row.name;
    }
}

TEST(StaveTextTable, ReplacingKeepsTheIndexOnlyForTheSameLength)
{
    TableStave s;
    const int first = s.table.AddEntry("one");
    s.table.AddEntry("two");
    ASSERT_EQ(s.table.SetStyle(first, 2), 2);
    EXPECT_EQ(s.table.ReplaceEntry(first, "uno"), first);
    EXPECT_STREQ(s.table.GetString(first), "uno");
    // A different length means remove and add: "two" falls from 12 to 4, the table shrinks to 12,
    // and the new string gets index 12. The old index now leads to "two".
    const int moved = s.table.ReplaceEntry(first, "eins!");
    EXPECT_EQ(moved, 4 + 8) << "the table length after the removal";
    EXPECT_STREQ(s.table.GetString(moved), "eins!");
    EXPECT_EQ(s.table.GetStyle(moved, true), 2) << "the style stays with the string";
    EXPECT_EQ(s.table.ReplaceEntry(moved, nullptr), 0);
    EXPECT_EQ(s.table.GetEntry(moved), nullptr);
}

TEST(StaveTextTable, StylesMustBeStylesOfTheScore)
{
    TableStave s;
    const int index = s.table.AddEntry("x");
    const int count = s.host.GetTextStyles()->GetCount();
    EXPECT_EQ(s.table.SetStyle(index, count), 0);
    EXPECT_EQ(s.table.GetStyle(index, false), 0) << "left as it was";
    EXPECT_EQ(s.table.SetStyle(index, count - 1), count - 1);
    EXPECT_EQ(s.table.GetStyleRecord(index), s.host.GetTextStyles()->GetAt(count - 1));
    // SetStyle refuses a number the score lacks, so this one is written straight into the head.
    // With true GetStyle answers 0 for it; with false it gives the stored number.
    const std::uint16_t foreign = 99;
    std::memcpy(s.table.GetEntry(index) + 2, &foreign, 2);
    EXPECT_EQ(s.table.GetStyle(index, true), 0);
    EXPECT_EQ(s.table.GetStyle(index, false), 99);
    EXPECT_EQ(s.table.GetStyleRecord(index), nullptr);
}

// Lookups used to take any index up to the table length and read a length
// and a string from wherever it pointed.
TEST(StaveTextTable, OnlyTheStartOfAnEntryIsAnIndex)
{
    TableStave s;
    s.table.AddEntry("abc");  // 4
    s.table.AddEntry("defg"); // 12
    // 4 for the terminator, 8 for "abc" and 9 for "defg" make 21.
    const int length = s.stave()->m_nTextTableLength;
    struct Row {
        const char* name;
        int index;
        bool entry;
    };
    const Row rows[] = {{"first entry", 4, true},
                        {"second entry", 12, true},
                        {"inside the first", 6, false},
                        {"inside the second", 15, false},
                        {"the terminator", length, false},
                        {"beyond the table", length + 4, false},
                        {"zero", 0, false},
                        {"negative", -4, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(s.table.GetEntry(row.index) != nullptr, row.entry) << row.name;
        EXPECT_EQ(s.table.GetString(row.index) != nullptr, row.entry) << row.name;
        if (!row.entry) {
            EXPECT_EQ(s.table.RemoveEntry(row.index), 0) << row.name;
        }
    }
    EXPECT_EQ(s.stave()->m_nTextTableLength, length) << "nothing was removed";
}

TEST(StaveTextTable, AFullStaveGrowsToMakeRoom)
{
    TableStave s;
    const int size = s.stave()->m_nSize;
    // With its head and zero byte this string needs 2 bytes more than are free, so the block must
    // grow.
    const std::string big(s.stave()->m_nFree - 3, 'x');
    const int index = s.table.AddEntry(big.c_str());
    ASSERT_EQ(index, 4);
    EXPECT_EQ(s.stave()->m_nSize, size + 1024);
    EXPECT_EQ(s.table.GetString(index), big);
    // The sum that must still hold after growing: free space, records, table and the 44-byte
    // header fill the block exactly.
    EXPECT_EQ(s.stave()->m_nFree + s.stave()->m_nUsed + s.stave()->m_nTextTableLength + 44,
              s.stave()->m_nSize);
}

TEST(StaveTextTable, WithoutAStaveEverythingFails)
{
    TestScore score;
    TestScoreHost host(score);
    CStaveTextTable unselected(&host, 0);
    EXPECT_EQ(unselected.GetStave(), nullptr);
    EXPECT_EQ(unselected.AddEntry("a"), 0);
    CStaveTextTable badNumber(&host, 4);
    EXPECT_EQ(badNumber.GetEntry(4), nullptr);
    CStaveTextTable noScore(nullptr, 0);
    EXPECT_EQ(noScore.RemoveEntry(4), 0);
}

// Tables come from files and the clipboard: damaged table bytes, lengths and
// random indexes must never make a lookup read or write outside the table.
TEST(StaveTextTable, AFuzzedTableNeverReachesOutsideTheBlock)
{
    TableStave s;
    int entriesSeen = 0;
    for (int seed = 0; seed < 5000; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        auto below = [&random](int n) { return static_cast<int>(random() % n); };
        // A real table of a few entries, or, every eighth case, random bytes.
        std::vector<int> starts;
        for (int n = below(6); n > 0; --n)
            starts.push_back(s.table.AddEntry(std::string(below(12), 'a' + below(26)).c_str()));
        StaveHeader* stave = s.stave();
        const int room = stave->m_nSize - 44 - stave->m_nUsed;
        std::uint8_t* end = s.block() + stave->m_nSize;
        if (seed % 8 == 0) {
            // The stored length can exceed the room by up to 63 bytes, but the loop writes within
            // the room. At least a quarter of the bytes are zero on average, so strings that end
            // do turn up.
            const int length = below(room + 64);
            for (int i = 1; i <= std::min(length, room); ++i)
                end[-i] = static_cast<std::uint8_t>(below(4) == 0 ? 0 : below(256));
            stave->m_nTextTableLength = static_cast<std::uint16_t>(length);
        } else {
            const int length = stave->m_nTextTableLength;
            for (int n = below(5); n > 0; --n)
                end[-1 - below(length)] = static_cast<std::uint8_t>(below(256));
            // The shift runs from -20 to 19. From a length of 4 it can go below zero: -16 is
            // stored as 65520, a length far beyond the real table.
            if (below(6) == 0)
                stave->m_nTextTableLength = static_cast<std::uint16_t>(length + below(40) - 20);
        }

        for (int probe = 0; probe < 8; ++probe) {
            // Adding may have grown the block: the bounds are taken anew.
            const std::uint8_t* first = s.block() + 44 + s.stave()->m_nUsed;
            const std::uint8_t* last = s.block() + s.stave()->m_nSize;
            const int length = s.stave()->m_nTextTableLength;
            // When there are known starts, about half the probes use one, which an earlier probe
            // may have made stale. The others range from -8 to length + 7, just past both ends of
            // the table.
            const int index = !starts.empty() && below(2) == 0
                                  ? starts[below(static_cast<int>(starts.size()))]
                                  : below(length + 16) - 8;
            if (const std::uint8_t* head = s.table.GetEntry(index)) {
                ++entriesSeen;
                ASSERT_GE(head, first) << "seed " << seed;
                ASSERT_LE(head + 4, last) << "seed " << seed;
            }
            if (const char* text = s.table.GetString(index)) {
                const auto* at = reinterpret_cast<const std::uint8_t*>(text);
                ASSERT_GE(at, first) << "seed " << seed;
                // Strictly below, since the closing zero byte must lie in the block too.
                ASSERT_LT(at + std::strlen(text), last) << "seed " << seed;
            }
            s.table.GetStyle(index, true);
            s.table.GetStyleRecord(index);
            switch (below(4)) {
            case 0:
                s.table.RemoveEntry(index);
                break;
            case 1:
                s.table.ReplaceEntry(index, "la");
                break;
            case 2:
                s.table.AddEntry("lu");
                break;
            default:
                break;
            }
        }
        // A fresh, consistent table for the next case.
        stave = s.stave();
        // Four zero bytes and a length of 4 are an empty table. The free size is worked out again
        // from the block and the records, because the damaged lengths may have upset it.
        std::memset(s.block() + stave->m_nSize - 4, 0, 4);
        stave->m_nTextTableLength = 4;
        stave->m_nFree = static_cast<std::uint16_t>(stave->m_nSize - 44 - stave->m_nUsed - 4);
    }
    EXPECT_GT(entriesSeen, 0) << "the cases reached real entries too";
}
