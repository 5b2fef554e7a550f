// The staff-size classes of a recognised page and their registration in the
// score's staff-size table.

#include "recognition/pages/score_records/staff_sizes.h"

#include "store/score_access.h"
#include "store/score_tree.h"

#include <cstdlib>
#include <vector>

namespace
{

// The line count of the entries a recognised page adds.
constexpr int kRecognisedLineCount = 5;
// How close, in pixels, a height must lie to a class's mean to join it.
constexpr int kClassReach = 5;
// Classes whose values lie closer than this, in pixels, are one size.
constexpr int kClassSeparation = 5;
// A class closer than this, in pixels, to an entry of the table is that entry.
constexpr int kEntryReach = 2;

struct HeightClass {
    int sum = 0;
    int count = 0;
    // The rounded mean a height is measured against.
    int Mean() const { return (sum + (count + 1) / 2) / count; }
    // The class's staff height: the mean rounded down before it is rounded
    // to a multiple of 4, so that heights 40 and 43 make one size of 40
    // (the rounded mean, 42, would make it 44).
    int Value() const { return (sum / count + 2) & ~3; }
};

// The classes of the page's heights, in order of their first height.
std::vector<HeightClass> ClassifyHeights(PageStaffTable& table)
{
    std::vector<HeightClass> classes;
    for (int s = 0; s < table.Count; ++s) {
        StaffRecord& staff = table.Staves[s];
        const int h = StaffHeight(staff);
        staff.LineSpacing = (h + 2) / 4;
        HeightClass* nearest = nullptr;
        for (HeightClass& c : classes)
            if (nearest == nullptr || std::abs(c.Mean() - h) < std::abs(nearest->Mean() - h))
                nearest = &c;
        if (nearest != nullptr && std::abs(nearest->Mean() - h) < kClassReach) {
            nearest->sum += h;
            ++nearest->count;
        } else if (static_cast<int>(classes.size()) < kMaxStaffTypes) {
            classes.push_back({h, 1});
        }
    }
    return classes;
}

bool NearAnEntry(int value, const StaffTypeTable& sizes)
{
    for (int e = 0; e < sizes.m_nCount; ++e)
        if (std::abs(sizes.m_aTypes[e].m_nSize - value) < kEntryReach)
            return true;
    return false;
}

} // namespace

int StaffHeight(const StaffRecord& staff)
{
    return staff.Breaks[0].y[kStaffLineCount - 1] - staff.Breaks[0].y[0];
}

int RegisterStaffSizes(ScoreContext* context, PageStaffTable& table)
{
    StaffTypeTable* sizes = GetScoreContextHeader(context);
    if (sizes == nullptr)
        return 0;
    std::vector<int> values;
    for (const HeightClass& c : ClassifyHeights(table)) {
        const int value = c.Value();
        if (!values.empty() && std::abs(value - values.back()) < kClassSeparation)
            continue;
        values.push_back(value);
    }
    for (const int value : values) {
        if (NearAnEntry(value, *sizes) || sizes->m_nCount >= kMaxStaffTypes)
            continue;
        sizes->m_aTypes[sizes->m_nCount++] = {kRecognisedLineCount, static_cast<std::int16_t>(value), 0};
    }
    return 1;
}

int FindNearestStaffSize(int height, const StaffTypeTable& sizes)
{
    int best = 0;
    for (int e = 1; e < sizes.m_nCount; ++e)
        if (std::abs(sizes.m_aTypes[e].m_nSize - height) < std::abs(sizes.m_aTypes[best].m_nSize - height))
            best = e;
    return best;
}
