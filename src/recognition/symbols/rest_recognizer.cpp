// The rest recogniser's entry: the staff bound, the whole and half rest
// tried on the candidate as given, then the fitted candidate's limits and
// the five shaped classes, flagged rests first so that an eighth rest the
// quarter test would also take stays an eighth, and the 64th before the
// 32nd, whose heads it holds as well. The flagged rests' findings are kept
// per fitted box for the recogniser's pass: candidates joined in pairs fit
// to the same box again and again (two thirds of the fits of a dense page).

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"

#include <algorithm>
#include <cmath>

namespace
{

// The highest staff index a candidate may name.
constexpr int kRestMaxStaff = 35;
// A fitted candidate ending more than 4 spacings above the top line or
// starting more than 4 below the bottom line is no rest (spacings).
constexpr int kRestStaffReach = 4;
// A rest is lower and narrower than the staff height; higher than one
// spacing and wider than half of one (spacings).
constexpr double kRestMinHeight = 1.0;
constexpr double kRestMinWidth = 0.5;
// A 64th rest is about as tall as the staff or taller (LilyPond's: 4.8 to
// 4.9 spacings, the staff 4 and a line): a candidate from the staff height
// up to this many spacings is tried as one and as nothing else; a lower
// one as one before the 32nd rest, whose three heads it also holds
// (spacings).
constexpr double k64thMaxHeight = 6.0;
// A lower candidate is tried as a 64th rest only from this height on: the
// lower bound of its height feature, 0.99 of 4.25 spacings (the 32nd rest
// is 3.9 spacings high); lower ones would only spend the test's time
// (spacings).
constexpr double k64thMinHeight = 4.2;

} // namespace

double RateRestFeature(double v, const RestFeature& feature)
{
    return feature.lo < v && v < feature.hi ? 1.0 - std::fabs(v - feature.c) : 0.0;
}

CRestRecognizer::CRestRecognizer(const CRecognitionPage& page, const PageStaffTable& staves,
                                 std::span<std::int16_t> work)
    : m_page(page), m_runs(page), m_staves(staves), m_work(work)
{
}

bool CRestRecognizer::BindRestStaff(int staff, const LRect& rect)
{
    if (staff < 0 || staff > kRestMaxStaff)
        return false;
    m_staff = m_staves.Staves[staff];
    m_nSpacing = m_staff.LineSpacing;
    m_nLineThickness = m_staff.strokeBase / kStaffLineCount;
    m_nStaffHeight = m_staff.strokeBase + 4 * m_nSpacing;
    m_nHeight = rect.Height();
    m_nWidth = rect.Width();
    return m_nSpacing > 0;
}

StaffBreakpoint CRestRecognizer::LinesAt(int x) const
{
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, m_staff);
    return lines;
}

int CRestRecognizer::RecognizeRest(LRect& rect, int staff, int& restClass, int& score)
{
    restClass = 0;
    score = 0;
    if (!BindRestStaff(staff, rect) || rect.IsEmpty())
        return 0;
    m_rcGiven = rect;

    LRect block = rect;
    if (RecognizeWholeOrHalfRest(block)) {
        restClass = m_bBelowLine ? kRestWhole : kRestHalf;
        return 1;
    }

    LRect fitted = rect;
    FitRestToInk(fitted);
    // The rest of the fit reads the box and the staff only, and boxes fitted
    // once mostly meet again: what it made of a box is kept.
    if (const LRect* kept = m_FinishedFits.Find(fitted, staff, 0)) {
        fitted = *kept;
    } else {
        const LRect once = fitted;
        FinishFit(fitted);
        m_FinishedFits.Keep(once, staff, 0, fitted);
    }
    fitted.right += 1;
    if (fitted.IsEmpty() || !BindRestStaff(staff, fitted))
        return 0;

    const double sp = m_nSpacing;
    const StaffBreakpoint lines = LinesAt((fitted.left + fitted.right) / 2);
    if (lines.y[0] - fitted.bottom > kRestStaffReach * sp ||
        fitted.top - lines.y[kStaffLineCount - 1] > kRestStaffReach * sp)
        return 0;
    if (m_nWidth >= m_nStaffHeight || m_nHeight <= kRestMinHeight * sp || m_nWidth <= kRestMinWidth * sp ||
        m_nHeight >= k64thMaxHeight * sp)
        return 0;
    if (m_nHeight >= m_nStaffHeight) {
        LRect trial = fitted;
        int trialScore = 0;
        if (!Test64thRest(trial, trialScore))
            return 0;
        restClass = kRest64th;
        score = trialScore;
        rect = trial;
        return 1;
    }

    // The flagged rests' tests read the fitted box and the staff only: a
    // box fitted the same again gets what they found before.
    const SFlaggedTry* kept = m_FlaggedTries.Find(fitted, staff, 0);
    const SFlaggedTry flagged = kept != nullptr ? *kept : TestFlaggedRests(fitted);
    if (kept == nullptr)
        m_FlaggedTries.Keep(fitted, staff, 0, flagged);
    if (flagged.restClass != 0) {
        restClass = flagged.restClass;
        score = flagged.score;
        rect = flagged.rect;
        return 1;
    }
    LRect trial = fitted;
    int trialScore = 0;
    if (!TestQuarterRest(trial, trialScore))
        return 0;
    restClass = kRestQuarter;
    score = trialScore;
    rect = trial;
    return 1;
}

void CRestRecognizer::FinishFit(LRect& fitted) const
{
    FitRestToInk(fitted);
    TrimLineRows(fitted);
    if (CutAtUnjoinedLine(fitted)) {
        FitRestToInk(fitted);
        TrimLineRows(fitted);
    }
}

CRestRecognizer::SFlaggedTry CRestRecognizer::TestFlaggedRests(const LRect& fitted)
{
    struct Test {
        bool (CRestRecognizer::*run)(LRect&, int&);
        int restClass;
    };
    static constexpr Test kTests[] = {
        {&CRestRecognizer::TestEighthRest, kRestEighth},
        {&CRestRecognizer::Test16thRest, kRest16th},
        {&CRestRecognizer::Test64thRest, kRest64th},
        {&CRestRecognizer::Test32ndRest, kRest32nd},
    };
    for (const Test& test : kTests) {
        if (test.restClass == kRest64th && m_nHeight < k64thMinHeight * m_nSpacing)
            continue;
        LRect trial = fitted;
        int trialScore = 0;
        if ((this->*test.run)(trial, trialScore))
            return {trial, test.restClass, trialScore};
    }
    return {fitted, 0, 0};
}

int CRestRecognizer::RowCount(int y, int from, int to) const
{
    if (y < 0 || y >= m_page.Height())
        return 0;
    return CountBlackInRecord(std::max(from, 0), std::min(to, m_page.Width()),
                              m_runs.RowRecordAt(y));
}

bool CRestRecognizer::Black(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_page.Width() || y >= m_page.Height())
        return false;
    return RowCount(y, x, x + 1) > 0;
}

bool CRestRecognizer::ProjectRows(const LRect& rect)
{
    if (rect.IsEmpty() || static_cast<std::size_t>(rect.Height()) > m_work.size() || rect.left < 0 || rect.top < 0 ||
        rect.right > m_page.Width() || rect.bottom > m_page.Height())
        return false;
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(m_page, HeadSRect(rect), min, max, mean, m_work.data(), PageRowRuns(m_page));
    return true;
}

bool CRestRecognizer::ProjectColumns(const LRect& rect)
{
    if (rect.IsEmpty() || static_cast<std::size_t>(rect.Width()) > m_work.size() || rect.left < 0 || rect.top < 0 ||
        rect.right > m_page.Width() || rect.bottom > m_page.Height())
        return false;
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRect(m_page, HeadSRect(rect), min, max, mean, m_work.data(), PageColumnRuns(m_page));
    return true;
}
