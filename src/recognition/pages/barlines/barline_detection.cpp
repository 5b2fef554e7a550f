/*
 * Finds the barlines of a page staff by staff and drives the steps around that scan. GetBarlines
 * first gives each staff its stroke base, because the scan's thresholds are built from it, then
 * runs the space and system steps, the per-staff scan, the repeat step and the brace step. In the
 * scan, column counts become runs in the page's run table, runs become rows of the staff's block,
 * and the rows of a system are then aligned and classified together. One count buffer is shared
 * throughout, so counts must be used before the next measurement overwrites them.
 */
#include "recognition/pages/barlines/barline_detection.h"

#include "images/image_memory.h"
#include "platform/message_box.h"
#include "recognition/pages/barlines/barline_candidates.h"
#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/braces_brackets/braces_brackets.h"
#include "recognition/pages/runs/profile_fits.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/barlines/repeat_dots.h"
#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/pages/barlines/system_barlines.h"

#include <algorithm>
#include <vector>

namespace
{

// A staff rectangle this many rows high or more keeps the default stroke
// base: its histogram would not be of one staff.
constexpr int kStrokeBaseMaxRows = 2000;
// Runs this wide or wider are not barlines left of the staff.
constexpr int kLeftZoneMaxWidth = 1000;

// Shown only when the count buffer cannot be allocated; a page without its staff table or a
// barline buffer makes GetBarlines return 0 silently.
void ReportNoCountBuffer()
{
    platform::ShowMessage(IDS_REC_BARLINES_MEMORY, IDS_REC_ERROR_CAPTION, platform::MsgButtons::Ok,
                          platform::MsgIcon::Error);
}

// The rows of staff `s` from the runs of the page's ColumnRunTable, in the three
// zones: left of the staff (kept with kind 0), the staff start, the rest.
void WriteStaffRows(const CRecognitionPage& page, const StaffRecord& staff, BarlineBlock& block,
                    int margin, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int xs = staff.XStart;
    const ColumnRunTable& runs = page.ScannedRuns();
    const int n = runs.Count();
    const bool joined = (staff.Flags & (kStaffJoinBelow | kStaffJoinAbove)) != 0;
    // Row 0 is the block's header, so entries start at 1. k also counts from 1 and is carried
    // through the three loops, so no run is handled in two zones.
    int row = 1;
    int k = 1;
    // With u = 4 and XStart = 100 this zone ends at 100 - 1 - 8 = 91.
    for (; k <= n && runs.X(k) <= xs - (u + 2) / 4 - 2 * u; ++k) {
        if (runs.Width(k) >= kLeftZoneMaxWidth)
            continue;
        // The result is ignored on purpose of the zone: the row stays even when the test fails,
        // and with kind 0 it still takes an index and a vote in the alignment.
        VerifyBarlineCandidate(page, k, block, row, margin, counts);
        SetBarlineKind(block.rows[row], kBarNone);
        ++row;
    }
    // With the same numbers: x below 106 and width below 16. The first run 4u wide or more ends
    // this zone, and the runs after it go to the last loop even if they start near the staff's
    // left end.
    for (; k <= n && runs.X(k) < xs + u + u / 2 && runs.Width(k) < 4 * u; ++k) {
        const int result = VerifyBarlineCandidate(page, k, block, row, margin, counts);
        // Here row is not advanced, so the next candidate reuses the slot.
        if (result == 0)
            continue;
        BarlineRow& r = block.rows[row++];
        if (result == kBarShortAtStart) {
            SetBarlineKind(r, kBarShortAtStart);
            continue;
        }
        SetBarlineKind(r, kBarAtStaffStart);
        // A run 10 wide with u = 4 exceeds 8, so its row is cut to the u columns from XStart.
        if (runs.Width(k) > 2 * u)
            SetBarlineRect(r, xs, r.top, xs + u, r.bottom);
    }
    for (; k <= n; ++k) {
        if (runs.Width(k) >= 4 * u)
            continue;
        const int result = joined ? VerifyBarlineCandidate(page, k, block, row, margin, counts)
                                  : VerifySingleStaffBarline(page, k, block, row, margin, counts);
        if (result != 0)
            ++row;
    }
    // row is now the next free index, which is what the header count holds: 1 for a block without
    // entries.
    SetBarlineCount(block, row);
}

// Scans staff `s`; false when no run reaches the threshold (the block is
// left as it is).
bool ScanStaff(CRecognitionPage& page, PageStaffTable& table, int s, BarlineBlock& block,
               std::span<std::int16_t> counts)
{
    SetCurrentStaff(table, s);
    const StaffRecord& staff = table.Staves[s];
    const SRect rect = StaffRectangle(page, staff);
    const WindowCounts measured =
        MeasureColumns(page, BarWindow{rect.left, rect.top, rect.right, rect.bottom}, counts);
    const int base = staff.strokeBase;
    // A base of 16 gives 32 - 2 = 30; at high resolution a spacing of 20 raises this to 40.
    int threshold = 2 * base - base / 8;
    if (IsHighResolution(page))
        threshold = std::max(threshold, 2 * staff.LineSpacing);
    // The runs go into the page's own table, which WriteStaffRows reads back, so the rows must be
    // written before another staff is scanned.
    if (FindColumnRuns(threshold, ToSRect(page, measured.window), counts.data(),
                       page.ScannedRuns()) == 0)
        return false;
    WriteStaffRows(page, staff, block, staff.LineSpacing + base / 8, counts);
    return true;
}

// The per-staff scan of every staff not written by the spanning step; the
// rows of each system are aligned and classified once its last staff is
// scanned.
void ScanEveryStaff(CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                    PageBarlines& buffer, std::span<std::int16_t> counts)
{
    const int staves = std::min<int>(table.Count, kMaxPageStaves);
    int systemStart = 0;
    int scanned = 0;
    for (int s = 0; s < staves; ++s) {
        const StaffRecord& staff = table.Staves[s];
        // Both start at s, so scanned exceeds systemStart as soon as one staff of the system has
        // been scanned here. A system written wholly by the spanning step is not aligned again on
        // its own account.
        if ((staff.Flags & kStaffJoinAbove) == 0)
            systemStart = scanned = s;
        if ((staff.BarFlags & kBarFlagSpanningWritten) == 0) {
            if (!ScanStaff(page, table, s, buffer.blocks[s], counts))
                continue;
            ++scanned;
        }
        if ((staff.Flags & kStaffJoinBelow) == 0 && scanned > systemStart) {
            // The alignment goes over the systems of the whole table, while the classification
            // gets only the staves from systemStart to s.
            AlignSystemBarlines(page, context, table, buffer);
            ClassifyBarlineWidths(page, systemStart, s + 1);
        }
    }
}

} // namespace

int MeasureStaffStrokeBase(const CRecognitionPage& page, const StaffRecord& staff,
                           std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int fallback = u < 4 ? 2 : u / 2;
    const SRect rect = StaffRectangle(page, staff);
    if (rect.bottom - rect.top >= kStrokeBaseMaxRows)
        return fallback;
    const WindowCounts measured =
        MeasureColumns(page, BarWindow{rect.left, rect.top, rect.right, rect.bottom}, counts);
    std::vector<std::int16_t> profile(
        static_cast<std::size_t>(kHistogramHeaderWords + std::max(0, measured.Height())));
    const int reference = BuildProfileHistogram(ToSRect(page, measured.window), counts, profile);
    // An empty histogram has no level to find, so the fallback serves here as well.
    if (reference == 0)
        return fallback;
    // Words 6 and 7 of the header are inputs of FindProfileLevel and must be set after the
    // histogram is built and before the level is sought.
    profile[6] = static_cast<std::int16_t>(staff.LineSpacing);
    profile[7] = static_cast<std::int16_t>(reference);
    return FindProfileLevel(profile);
}

int GetBarlines(CRecognitionPage& page, ScoreContext* context, ThinSymbolTest thinSymbol)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* buffer = PageBarlineBuffer(page);
    if (table == nullptr || buffer == nullptr || PageSpaceBarlineBuffer(page) == nullptr)
        return 0;
    ImageBlock<std::int16_t> block =
        ImageAllocBlock<std::int16_t>(static_cast<std::size_t>(BarlineCountBufferSize(page)), true);
    if (block == nullptr) {
        ReportNoCountBuffer();
        return 0;
    }
    // The span only borrows the block, which has to live until the last step below is done.
    const std::span<std::int16_t> counts(block.get(),
                                         static_cast<std::size_t>(BarlineCountBufferSize(page)));
    const int staves = std::min<int>(table->Count, kMaxPageStaves);
    // All bases are set before any search, not staff by staff within the scan, since the steps in
    // between may look at any staff.
    for (int s = 0; s < staves; ++s)
        table->Staves[s].strokeBase = MeasureStaffStrokeBase(page, table->Staves[s], counts);
    FindSpaceBarlines(page, counts, thinSymbol);
    MergeSpaceBarlines(page);
    FindSystemBarlines(page, counts);
    ScanEveryStaff(page, context, *table, *buffer, counts);
    CompactBarlinesAndFindRepeats(page, counts);
    FindBracesAndBrackets(page);
    return 1;
}
