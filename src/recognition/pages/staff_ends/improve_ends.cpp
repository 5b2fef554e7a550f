#include "platform/message_box.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_ends/staff_ends.h"
#include "recognition/pages/staff_ends/stave_end_steps.h"

#include <algorithm>

namespace
{

// The window's rows reach a quarter spacing beyond the set's outer lines,
// and grow by half a spacing after the projection.
constexpr int kRowMarginDivisor = 4;
constexpr int kRowGrowthDivisor = 2;
// Lines interrupted in the window: some column crosses fewer than RecUnit
// black pixels. The new end is the first column below max(RecUnit, 2).
constexpr int kLeastGapCount = 2;
// After a move the window reaches 2 spacings beyond the new end and is at
// least 8 spacings wide.
constexpr int kMovedMarginSpacings = 2;
constexpr int kLeastWidthSpacings = 8;

// Copies the next cluster (three words from `next`) over the outer one.
void PromoteNextCluster(std::int16_t* header, int outer, int next)
{
    std::copy(header + next, header + next + 3, header + outer);
}

} // namespace

int ImproveEnds(CRecognitionPage& page, LineSet& set, int& end, BarWindow& window, int side)
{
    const std::span<std::int16_t> counts = WorkBlockCounts(page);
    if (counts.empty()) {
        platform::ShowMessage(IDS_REC_MEMORY, IDS_REC_IMPROVE_ENDS_CAPTION, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
        return 0;
    }
    const int width = page.Width();
    const int height = page.Height();
    const int u = page.RecUnit();
    std::int16_t* header = set.entries[0];
    const int s = header[kSetSpacing];
    const ReferenceEnd ref = ReferenceEndOf(set, side);
    window.top = std::max(ref.y - ref.above * s - s / kRowMarginDivisor, 0);
    window.bottom = std::min(ref.y + ref.below * s + s / kRowMarginDivisor, height);
    const WindowCounts columns = MeasureColumns(page, window, counts);
    window.top = std::max(window.top - s / kRowGrowthDivisor, 0);
    window.bottom = std::min(window.bottom + s / kRowGrowthDivisor, height);
    const bool left = side == kLeftSide;
    if (columns.Width() <= 0 || columns.min >= u) {
        end = left ? window.right : window.left;
        return 0;
    }
    // The staff lines are interrupted: from one spacing inside the outer
    // cluster outwards, the first column nearly without black.
    const BarWindow& w = columns.window;
    const int gap = std::max(u, kLeastGapCount);
    const auto count = [&](int x) { return static_cast<int>(counts[x - w.left]); };
    int newEnd = left ? w.left - 1 : w.right;
    if (left) {
        for (int x = std::clamp(header[kSetStartX] + s, w.left, w.right - 1); x >= w.left; --x)
            if (count(x) < gap) {
                newEnd = x;
                break;
            }
        if (newEnd > header[kSetStartX] && header[kSetNextStartLines] > 0)
            PromoteNextCluster(header, kSetStartX, kSetNextStartX);
        header[kSetStartX] = static_cast<std::int16_t>(newEnd);
        LineEntry& line = set.entries[ClusterLineOf(set, kSetStartLine)];
        SetLineEnd(line, kLeftSide, newEnd, FirstPoint(line).y);
        const int oldRight = window.right;
        window.left = std::max(newEnd - kMovedMarginSpacings * s, 0);
        window.right = std::min(std::max(oldRight - kMovedMarginSpacings * s, window.left + kLeastWidthSpacings * s),
                                width);
    } else {
        for (int x = std::clamp(header[kSetEndX] - s, w.left, w.right - 1); x < w.right; ++x)
            if (count(x) < gap) {
                newEnd = x;
                break;
            }
        if (newEnd < header[kSetEndX] && header[kSetNextEndLines] > 0)
            PromoteNextCluster(header, kSetEndX, kSetNextEndX);
        header[kSetEndX] = static_cast<std::int16_t>(newEnd);
        LineEntry& line = set.entries[ClusterLineOf(set, kSetEndLine)];
        SetLineEnd(line, kRightSide, newEnd, LastPoint(line).y);
        const int oldLeft = window.left;
        window.right = std::min(newEnd + kMovedMarginSpacings * s, width);
        window.left = std::max(std::min(oldLeft + kMovedMarginSpacings * s, window.right - kLeastWidthSpacings * s),
                               0);
    }
    end = newEnd;
    return 1;
}
