/*
 * Builds drum pattern lists through the calls that add and delete entries and compares the outcome
 * with the exact sequence of ranges expected, silences included. Each table row starts from a
 * fresh list, and ranges() flattens its entries so that whole lists compare with ==. Measures
 * count from 0, both ends belong to a range, and a silence is an entry with an empty name.
 */
#include "vovdoc/drum_pattern_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct Range {
    std::string name;
    std::int32_t begin;
    std::int32_t end;
    bool operator==(const Range&) const = default;
};

std::vector<Range> ranges(const CDrumPatternList& list)
{
    std::vector<Range> out;
    for (const CDrumData& e : list.Entries())
        out.push_back({e.m_strName, e.m_nBegin, e.m_nEnd});
    return out;
}

constexpr std::int32_t kOpen = kDrumOpenEnd;

} // namespace

TEST(DrumPatternList, NormalisingCoversEveryMeasureOnce)
{
    struct Row {
        const char* name;
        void (*build)(CDrumPatternList&);
        std::vector<Range> expected;
    };
    const Row rows[] = {
        {"an empty list is one silence",
         [](CDrumPatternList& l) { l.DeleteAll(); },
         {{"", 0, kOpen}}},
        {"a style from measure 5",
         [](CDrumPatternList& l) { l.AddFrom("Rock1", 5); },
         {{"", 0, 4}, {"Rock1", 5, kOpen}}},
        {"the same style again from 8 merges",
         [](CDrumPatternList& l) {
             l.AddFrom("Rock1", 5);
             // Measure 8 onward already lies inside the entry that runs from 5 to the open end, so
             // no second entry appears.
             l.AddFrom("Rock1", 8);
         },
         {{"", 0, 4}, {"Rock1", 5, kOpen}}},
        {"a gap between two styles is silent",
         [](CDrumPatternList& l) {
             // Neither style claims measures 2 + 1 to 7 - 1, so an unnamed entry 3 to 6 fills
             // them.
             l.AddRange("Rock1", 0, 2);
             l.AddRange("Waltz", 7, kOpen);
         },
         {{"Rock1", 0, 2}, {"", 3, 6}, {"Waltz", 7, kOpen}}},
        {"a later style cuts the earlier one short",
         [](CDrumPatternList& l) {
             l.AddFrom("Rock1", 0);
             l.AddFrom("Waltz", 4);
         },
         {{"Rock1", 0, 3}, {"Waltz", 4, kOpen}}},
        {"after the last entry's first measure",
         [](CDrumPatternList& l) {
             l.AddAfterLast("Rock1");
             // Starts at the last entry's begin + 1, here 0 + 1, which cuts Rock1 to measure 0
             // alone.
             l.AddAfterLast("Waltz");
         },
         {{"Rock1", 0, 0}, {"Waltz", 1, kOpen}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDrumPatternList list;
        row.build(list);
        EXPECT_EQ(ranges(list), row.expected);
    }
}

TEST(DrumPatternList, DeletingTheSelectionLeavesSilence)
{
    CDrumPatternList list;
    list.AddRange("Rock1", 0, 3);
    list.AddRange("Waltz", 4, kOpen);
    list.Select(1);
    EXPECT_TRUE(list.DeleteSelected());
    EXPECT_EQ(ranges(list), (std::vector<Range>{{"Rock1", 0, 3}, {"", 4, kOpen}}));
    list.Select(-1);
    EXPECT_FALSE(list.DeleteSelected());
}
