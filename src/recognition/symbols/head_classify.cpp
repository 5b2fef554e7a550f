// Whether a note head stands on a trial rectangle beside a stem: the head's
// width is measured from the stem side two ways, and the head cut to each
// width is given to the hollow and the filled shape test.

#include "recognition/symbols/loc_note.h"

#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/trial_column_counts.h"

#include <algorithm>
#include <span>

namespace
{

// The window reaches beyond the trial, away from the stem, by 3/4 of its width.
constexpr int kWindowReachNumerator = 3;
constexpr int kWindowReachDenominator = 4;
// A hollow test with the run width is tried again when the mean width
// exceeds it by more than a sixth of the trial's height.
constexpr int kRetryHeightDivisor = 6;

// The trial cut (or extended) to `width` columns from its stem side.
LRect CutFromStemSide(const LRect& trial, int left, int width)
{
    LRect head = trial;
    if (left != 0)
        head.left = trial.right - width;
    else
        head.right = trial.left + width;
    return head;
}

} // namespace

LRect CLocNote::TrialWindow(const LRect& trial, int left, const CLocStaveParams& params)
{
    LRect window = trial;
    const int reach = kWindowReachNumerator * trial.Width() / kWindowReachDenominator;
    if (left != 0)
        window.left = std::max(0, trial.left - reach);
    else
        window.right = std::min(static_cast<int>(params.m_pPage->m_nWidth), trial.right + reach);
    window.top = std::max(0, window.top);
    window.bottom = std::min(static_cast<int>(params.m_pPage->m_nHeight), window.bottom);
    return window;
}

int CLocNote::Classify(const CRecognitionPage& page, int left, int pos, const LRect& trial,
                       const CLocStaveParams& params, const CTrialColumnCounts* columns)
{
    m_bKeep = 0;
    m_bLeft = left;
    m_nPos = pos;
    const int tw = trial.Width();
    const int th = trial.Height();
    if (tw <= 0 || th <= 0)
        return 0;

    const LRect window = TrialWindow(trial, left, params);
    if (window.IsEmpty())
        return 0;
    std::int16_t* profile = params.GetTrBuf(kHeadWindowBuffer);
    ProjectTrialColumns(page, window, profile, columns);
    const int n = window.Width();
    for (int k = 1; k < n; ++k)
        profile[k] = static_cast<std::int16_t>((profile[k] + profile[k - 1]) / 2);
    if (left != 0)
        std::reverse(profile, profile + n);
    const std::span<const std::int16_t> fromStem(profile, static_cast<std::size_t>(n));

    int wr = WidthByRuns(fromStem, params.m_nHeadWidthA, th);
    const int wm = WidthByMean(fromStem, params.m_nHeadWidthB);
    const auto inLimits = [tw](int w) { return w > tw / 2 && w <= (3 * tw - 1) / 2 + 1; };
    if (!inLimits(wr))
        wr = wm;

    const auto test = [&](int width, bool hollow) {
        if (!inLimits(width))
            return false;
        m_rcHead = CutFromStemSide(trial, left, width);
        if (m_rcHead.left < 0 || m_rcHead.right > params.m_pPage->m_nWidth)
            return false;
        return (hollow ? ClassifyHollow(page, params, columns) : ClassifyFilled(page, params)) != 0;
    };
    if (test(wm, true) || test(wr, false) || (wm - wr > th / kRetryHeightDivisor && test(wr, true))) {
        m_bKeep = 1;
        return 1;
    }
    return 0;
}

