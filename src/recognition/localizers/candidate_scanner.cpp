// The scanner's life and its band walk: the page cut into the band of each
// staff and the gaps above, between and below the staves, each band scanned
// for candidates with a window of half a staff height.

#include "recognition/localizers/candidate_scanner.h"

#include "platform/progress.h"
#include "recognition/localizers/dynamics_recognizer.h"
#include "recognition/localizers/outside_note_collector.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/rest_recognizer.h"

#include <algorithm>
#include <new>

namespace
{

// The band walk's progress ends at 200 of the page's 1000 in the first
// half of the page's progress, else at 600.
constexpr int kWalkProgressLow = 200;
constexpr int kWalkProgressHigh = 600;

std::int16_t* HeapAllocate(std::size_t values)
{
    // The nothrow form returns null on failure, which Reserve turns into the localizer's own
    // exception. The entries are left uninitialised.
    return new (std::nothrow) std::int16_t[values];
}

int StaffHeight(const StaffRecord& staff)
{
    return staff.Breaks[0].y[4] - staff.Breaks[0].y[0];
}

const StaffBreakpoint& LastBreak(const StaffRecord& staff)
{
    // The clamp makes a break count of 0 fall back to the first break and keeps a too large one
    // inside the array.
    return staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
}

int TopOf(const StaffRecord& staff)
{
    // A staff may slope, so the higher of its two ends counts; breaks between them are not looked
    // at.
    return std::min(staff.Breaks[0].y[0], LastBreak(staff).y[0]);
}

int BottomOf(const StaffRecord& staff)
{
    return std::max(staff.Breaks[0].y[4], LastBreak(staff).y[4]);
}

} // namespace

CCandidateScanner::CCandidateScanner(const CRecognitionPage& page, const PageStaffTable& table, CLocalizer& localizer,
                                     COutsideNoteCollector* notes, ScannerAllocator allocate)
    : m_page(page), m_table(table), m_localizer(localizer), m_pNotes(notes),
      m_allocate(allocate != nullptr ? allocate : HeapAllocate)
{
    // The walk writes every band's profile here unchecked; an allocation
    // that fails ends the page like any other work array.
    Reserve(m_ColumnProfile, std::max(page.Width(), 1));
    m_rcPage = {0, 0, page.Width(), page.Height()};
    m_Candidates.reserve(kCandidateCapacity);
}

// Defined here because the header only forward declares the recognisers held by unique_ptr, whose
// deletion needs the complete types.
CCandidateScanner::~CCandidateScanner() = default;

std::int16_t* CCandidateScanner::Reserve(WorkArray& work, int values)
{
    // A request equal to the capacity also reallocates. Old contents are lost and earlier pointers
    // into this array become invalid.
    if (values >= work.capacity || work.values == nullptr) {
        // Released before the new allocation, with the capacity zeroed, so a throw below leaves a
        // consistent empty array.
        work.values.reset();
        work.capacity = 0;
        std::int16_t* array = m_allocate(static_cast<std::size_t>(std::max(values, 1)));
        if (array == nullptr)
            throw CLocLostLocalizerAllocateError();
        work.values.reset(array);
        work.capacity = std::max(values, 1);
        // The peak is the sum of all four arrays' capacities at one moment, taken after each
        // reallocation.
        m_nPeakValues = std::max(m_nPeakValues, static_cast<std::size_t>(m_ColumnProfile.capacity) +
                                                    static_cast<std::size_t>(m_StripRows.capacity) +
                                                    static_cast<std::size_t>(m_ColumnRuns.capacity) +
                                                    static_cast<std::size_t>(m_RowRuns.capacity));
    }
    return work.values.get();
}

std::size_t CCandidateScanner::PeakWorkValues() const
{
    return m_nPeakValues;
}

void CCandidateScanner::ScanStep(int step, int staves)
{
    const PageStaffTable& t = m_table;
    LRect band{};
    int window = 0;
    // Odd steps are staves and even steps are gaps. With two staves, steps 0 to 4 are the gap
    // above, staff 0, the gap between, staff 1 and the gap below. The caller must ensure at least
    // one staff, since the outer gaps read the first and last records.
    if (step % 2 == 1) {
        if ((m_dwFlags & kScanStaffBands) == 0)
            return;
        const StaffRecord& staff = t.Staves[step / 2];
        const int h = StaffHeight(staff);
        const int m = h >> 1;
        // Half a staff height is added on both sides: lines from 100 to 140 give a band from 80 to
        // 160.
        band = {staff.XStart, std::max(TopOf(staff) - m, 0), staff.XEnd, BottomOf(staff) + m};
        window = h / 2;
    } else {
        if ((m_dwFlags & kScanGapBands) == 0)
            return;
        const int c = step / 2;
        if (c == 0) {
            const StaffRecord& first = t.Staves[0];
            band = {first.XStart, 0, first.XEnd, TopOf(first)};
            window = StaffHeight(first) / 2;
        } else if (c == staves) {
            const StaffRecord& last = t.Staves[staves - 1];
            band = {last.XStart, std::max(BottomOf(last), 0), last.XEnd, m_page.Height()};
            window = StaffHeight(last) / 2;
        } else {
            const StaffRecord& above = t.Staves[c - 1];
            const StaffRecord& below = t.Staves[c];
            // Takes the widest reach of the gap when staves slope, unlike BottomOf and TopOf: a
            // bottom line running from 140 to 150 starts the band at 140, and a top line below it
            // running from 300 to 310 ends it at 310.
            band = {std::min(above.XStart, below.XStart),
                    std::max(std::min(above.Breaks[0].y[4], LastBreak(above).y[4]), 0),
                    std::max(above.XEnd, below.XEnd), std::max(below.Breaks[0].y[0], LastBreak(below).y[0])};
            window = ((StaffHeight(above) + StaffHeight(below)) / 2) / 2;
        }
    }
    ScanBand(band, window);
}

int CCandidateScanner::Run()
{
    const int staves = std::clamp(m_table.Count, 0, kMaxPageStaves);
    // At least 1 even for an empty table, so the division for the progress step is valid.
    const int steps = 2 * staves + 1;
    const int p = ProgressGetPos();
    const int target = p < kScanProgressHalf ? kWalkProgressLow : kWalkProgressHigh;
    ProgressSetStep(static_cast<int>(static_cast<float>(target - p)) / steps);
    for (int step = 0; step < steps; ++step) {
        ProgressStepIt();
        // An empty table still advances the progress but scans nothing, as ScanStep would read a
        // staff record that is not filled.
        if (staves > 0)
            ScanStep(step, staves);
    }
    // Runs once after the last band, because candidates from different bands can still merge while
    // the list is being built.
    Classify();
    return 0;
}
