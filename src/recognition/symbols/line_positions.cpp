// Staff lines and ledger lines beside a stem: the rows of the window that
// are black across nearly all its width are the candidates, and positions
// are stepped a space at a time outward from the staff, each snapped to
// the strongest candidate near where the step expects it.

#include "recognition/symbols/line_positions.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>
#include <vector>

namespace
{

// A window narrower or lower than this gives no positions.
constexpr int kLineWindowMinimum = 4;
// The window reaches d = (staff height + 2) / 16 into the staff.
constexpr int kLineReachDivisor = 16;
// A candidate row holds (5 width + 3) / 6 black; a band thinner than
// (2 A + 6) / 5 is helped by (width + 3) / 6.
constexpr int kLineFullNumerator = 5;
constexpr int kLineFullDenominator = 6;
constexpr int kLineThinNumerator = 2;
constexpr int kLineThinBias = 6;
constexpr int kLineThinDivisor = 5;
constexpr int kStaffTopCode = 136;
constexpr int kStaffBottomCode = 128;
constexpr int kCodeStep = 2;

// The rows of the window that may be a line: the peak row of each rise
// of the row profile that is black enough.
std::vector<int> CandidateRows(const CRecognitionPage& page, const LRect& window, const CLocStaveParams& params)
{
    const int n = window.Height();
    const int w = window.Width();
    std::int16_t* profile = params.GetTrBuf(kHeadWindowBuffer);
    std::int16_t* bands = params.GetTrBuf(kHeadTestBuffer);
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(page, HeadSRect(window), min, max, mean, profile, PageRowRuns(page));
    std::fill(bands, bands + n, std::int16_t{0});
    for (int i = 0; i < n;) {
        if (2 * profile[i] <= w) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && 2 * profile[j] > w)
            ++j;
        // A band running off the window is not closed.
        if (i > 0 && j < n)
            std::fill(bands + i, bands + j, static_cast<std::int16_t>(j - i));
        i = j;
    }
    std::vector<int> value(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n;) {
        int j = i;
        while (j + 1 < n && profile[j + 1] == profile[i])
            ++j;
        const bool rises = i == 0 || profile[i - 1] < profile[i];
        const bool falls = j + 1 >= n || profile[j + 1] < profile[j];
        if (rises && falls && profile[i] > 0) {
            const int row = (i + j + 1) / 2;
            const int thin = (kLineThinNumerator * params.m_pStaff->strokeBase + kLineThinBias) / kLineThinDivisor;
            const int help = bands[row] > 0 && bands[row] < thin ? (w + 3) / 6 : 0;
            if (profile[row] + help >= (kLineFullNumerator * w + 3) / kLineFullDenominator)
                value[row] = profile[row];
        }
        i = j + 1;
    }
    return value;
}

// The first strongest candidate among rows [from, to] of the page; -1 when
// none. `from` > `to` is an empty range.
int StrongestRow(const std::vector<int>& value, const LRect& window, int from, int to)
{
    int best = -1;
    int bestValue = 0;
    for (int y = from; y <= to; ++y) {
        const int v = value[static_cast<std::size_t>(y - window.top)];
        if (v > bestValue) {
            bestValue = v;
            best = y;
        }
    }
    return best;
}

} // namespace

int FindLinePositions(const CRecognitionPage& page, const LRect& windowIn, const int lines[5], int* positions,
                      int& count, int& topCode, LRect& ledgerExtent, int capacity, const LRect* beamArea,
                      const CLocStaveParams& params)
{
    LRect window = windowIn;
    window.left = std::max(0, window.left);
    window.right = std::min(static_cast<int>(params.m_pPage->m_nWidth), window.right);
    ledgerExtent = {window.left, window.bottom, window.right, window.top};
    count = 0;
    topCode = -1;
    if (window.Width() < kLineWindowMinimum || window.Height() < kLineWindowMinimum)
        return 0;
    const int topLine = lines[0];
    const int bottomLine = lines[kStaffLineCount - 1];
    const int d = (bottomLine - topLine + 2) / kLineReachDivisor;
    window.top = std::max(0, std::min(window.top, bottomLine - d));
    window.bottom = std::min(static_cast<int>(params.m_pPage->m_nHeight), std::max(window.bottom, topLine + d + 1));
    const int s = (bottomLine - topLine + 2) / 4;
    const int nearRows = (3 * s + 2) / 4 - 1;
    const int farRows = 4 * s / 3 + 1;
    const std::vector<int> value = CandidateRows(page, window, params);

    int ledgers = 0;
    const auto countLedger = [&](int y) {
        if (beamArea != nullptr && y >= beamArea->top && y <= beamArea->bottom)
            return;
        ++ledgers;
        ledgerExtent.top = std::min(ledgerExtent.top, y);
        ledgerExtent.bottom = std::max(ledgerExtent.bottom, y + 1);
    };
    const auto inside = [&window](int y) { return y >= window.top && y < window.bottom; };

    // Above the staff, stepped upward; listed top to bottom afterwards.
    std::vector<std::pair<int, int>> above; // y, code
    for (int previous = topLine, code = kStaffTopCode + kCodeStep;
         static_cast<int>(above.size()) < capacity && previous - s >= window.top; code += kCodeStep) {
        int y = previous - s;
        if (y < window.bottom) {
            const int from = std::max(window.top, previous - farRows);
            const int to = std::min(window.bottom - 1, previous - nearRows);
            if (from > to)
                break;
            const int found = StrongestRow(value, window, from, to);
            if (found >= 0) {
                y = found;
                countLedger(y);
            }
        }
        if (inside(y))
            above.emplace_back(y, code);
        previous = y;
    }
    std::reverse(above.begin(), above.end());
    for (const auto& [y, code] : above) {
        if (count == 0)
            topCode = code;
        positions[count++] = y;
    }

    // The staff lines, down to the first below the window.
    const int limit = std::min(bottomLine + 2, window.bottom - 1);
    for (int k = 0; k < kStaffLineCount && count < capacity; ++k) {
        const int y = lines[k];
        if (y < window.top)
            continue;
        if (k == 0 && y > limit)
            break;
        if (count == 0)
            topCode = kStaffTopCode - kCodeStep * k;
        positions[count++] = y;
        if (y > limit)
            break;
    }

    // Below the staff, stepped downward.
    for (int previous = bottomLine, code = kStaffBottomCode - kCodeStep;
         count < capacity && previous + s <= window.bottom - 1; code -= kCodeStep) {
        int y = previous + s;
        if (y >= window.top) {
            const int from = std::max(window.top, previous + nearRows);
            const int to = std::min(window.bottom - 1, previous + farRows);
            if (from > to)
                break;
            const int found = StrongestRow(value, window, from, to);
            if (found >= 0) {
                y = found;
                countLedger(y);
            }
        }
        if (inside(y)) {
            if (count == 0)
                topCode = code;
            positions[count++] = y;
        }
        previous = y;
    }
    if (ledgers == 0)
        ledgerExtent = {};
    return ledgers;
}
