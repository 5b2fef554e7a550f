#include "recognition/pages/staff_detection/staff_detection.h"

#include "platform/message_box.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"
#include "recognition/pages/staff_ends/staff_ends.h"
#include "recognition/pages/staff_ends/stave_end_steps.h"
#include "recognition/pages/systems/system_detection.h"

#include <algorithm>
#include <string>

namespace
{

// A set needs three lines taken from long runs.
constexpr int kLeastSetLines = 3;
// The walk ends two entries before the table's end: a set needs the first
// two lines and one more.
constexpr int kEntriesAfterFirst = 2;
// A long run less than RecSixth - RecSixth / 4 below the last staff's
// first line belongs to that staff.
constexpr int kStaffGapQuarter = 4;

// Frees the work stores of staff detection however FindStaves ends.
class CStaffWorkRelease
{
public:
    explicit CStaffWorkRelease(CRecognitionPage& page) : m_page(page) {}
    ~CStaffWorkRelease() { m_page.FreeStaffWork(); }
    CStaffWorkRelease(const CStaffWorkRelease&) = delete;
    CStaffWorkRelease& operator=(const CStaffWorkRelease&) = delete;

private:
    CRecognitionPage& m_page;
};

void ShowWorkMemory()
{
    platform::ShowMessage(IDS_REC_MEMORY, 0, platform::MsgButtons::Ok, platform::MsgIcon::None);
}

void ShowTooManyStaves()
{
    platform::ShowMessage(platform::Message{IDS_REC_TOO_MANY_STAVES, IDS_REC_WARNING_CAPTION,
                                            platform::MsgButtons::Ok, platform::MsgIcon::Warning,
                                            {std::to_string(kMaxPageStaves)}, {}});
}

} // namespace

int BuildStaffTable(CRecognitionPage& page, PageStaffTable& table, LongRunTable& runs,
                    StaffWorkStore& store)
{
    store = StaffWorkStore{};
    table = PageStaffTable{};
    SetCurrentStaff(table, 0);
    const std::span<std::int16_t> counts = WorkBlockCounts(page);
    const int count = runs.entries[0][kLongRunCount];
    const int nearStaff = page.RecSixth() - page.RecSixth() / kStaffGapQuarter;
    int previousY = 0;
    for (int i = 1; i < count - kEntriesAfterFirst; ++i) {
        if (runs.entries[i][kRunRow] - previousY < nearStaff)
            continue;
        LineSet set{};
        const int lines = AssembleLineSet(page, runs, i, set);
        if (lines < kLeastSetLines)
            continue;
        RefineLineSet(page, set);
        if (table.Count >= kMaxPageStaves) {
            ShowTooManyStaves();
            break;
        }
        LineSet& slot = store.slots[table.Count + 1];
        slot = set;
        TrimLineSet(slot);
        if (StoreStaff(page, table, slot, counts))
            i += lines - 1;
        previousY = runs.entries[std::min(i, count - 1)][kRunRow];
    }
    RefineStaffEnds(page, table);
    const int systems = GetSystems(page, table);
    RemoveBackwardBreakpoints(table);
    MeasureSkew(page, table);
    store.slots[0].entries[0][kSetFirst] = static_cast<std::int16_t>(table.Count + 1);
    store.slots[0].entries[0][kSetEnd] = static_cast<std::int16_t>(table.Count + 1);
    return systems != 0 ? table.Count : 0;
}

int FindStaves(CRecognitionPage& page)
{
    const CStaffWorkRelease release(page);
    PageStaffTable* table =
        page.StaffTable() != nullptr ? page.StaffTable() : page.AllocStaffTable();
    StaffWorkStore* store = page.AllocStaffWorkStore();
    if (table == nullptr || store == nullptr) {
        ShowWorkMemory();
        return 0;
    }
    LongRunTable* runs = page.AllocLongRunTable();
    if (runs == nullptr) {
        platform::ShowMessage(IDS_REC_LONG_RUNS_MEMORY, IDS_REC_MESSAGE_CAPTION, platform::MsgButtons::Ok,
                              platform::MsgIcon::None);
        return 0;
    }
    if (page.AllocWorkBlock() == nullptr) {
        ShowWorkMemory();
        return 0;
    }
    runs->entries[0][kLongRunCount] = 0;
    page.SetScanColumn(-1);

    if (!FindLongRuns(page, *runs))
        return 0;
    // No line crosses the page's middle: the staves may all lie to one
    // side of it, so the scan looks again through the middle of the ink.
    if (runs->entries[0][kLongRunCount] <= 0) {
        page.SetScanColumn(InkMiddleColumn(page));
        if (!FindLongRuns(page, *runs))
            return 0;
    }
    if (runs->entries[0][kLongRunCount] <= 0)
        return 0;
    ExtendLongRunEnds(page, *runs);
    DropShortLongRuns(*runs, FirstShortRunLimit(*runs));
    // Merging compares the rows of the lines' ends: an end the following
    // carried up a beam onto the next line would merge two lines of a staff.
    KeepLongRunEndsOnCourse(page, *runs);
    MergeLongRuns(page, *runs);
    ExtendLongRunEnds(page, *runs);
    ExtendLongRunEnds(page, *runs);
    KeepLongRunEndsOnCourse(page, *runs);
    DropShortLongRuns(*runs, SecondShortRunLimit(page, *runs));
    DropIsolatedLongRuns(page, *runs);
    BuildStaffTable(page, *table, *runs, *store);
    SetCurrentStaff(*table, 0);
    return 1;
}
