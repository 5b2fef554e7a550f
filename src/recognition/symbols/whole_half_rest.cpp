// The whole and the half rest: a solid block hanging from the second line
// from the top (whole) or lying on the middle line (half), or, off the
// staff, at a ledger line across its top or its bottom edge.

#include "recognition/symbols/rest_recognizer.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <cmath>
#include <cstdlib>

namespace
{

// A block higher than this is no whole or half rest (spacings).
constexpr double kBlockMaxHeight = 5.0;
// The block's middle lies less than half a spacing from its line
// (spacings).
constexpr double kBlockLineReach = 0.5;
// ... and on the block's side of the line by more than a quarter of the
// block's height (a ledger line too lies farther than that from the
// middle). The rule's (thickness + 2) / 4 rows let a block centred on the
// line pass: a beam on either side of a staff line, left between two
// stems once their chords are blanked, was a half rest (beams_16-1,
// beams_20_scan200-1), while a rest lies on its line or hangs from it.
constexpr int kBlockSideDivisor = 4;
// The right edge grows while the column there is ink over more than this
// share of the block's height.
constexpr double kBlockColumnCover = 0.85;
// A ledger line is looked for this far above and below each edge
// (spacings), and reaches this much beyond the block's width (spacings).
constexpr double kBlockLedgerRows = 0.2;
constexpr double kBlockLedgerOverhang = 0.5;
// Features: height / sp, width / sp, fill, each (lo, hi, typical).
constexpr RestFeature kBlockHeight{0.44, 0.91, 0.65};
constexpr RestFeature kBlockWidth{0.923, 1.96, 1.5};
constexpr RestFeature kBlockFill{0.89, 1.01, 1.0};
// The mean rating must exceed this.
constexpr double kBlockAccept = 0.85;
// The highest rating a feature gives (RateRestFeature: 1 at its typical value).
constexpr double kBestRating = 1.0;

} // namespace

bool CRestRecognizer::RecognizeWholeOrHalfRest(LRect& rect)
{
    m_bBelowLine = false;
    m_bAboveLine = false;
    const double sp = m_nSpacing;
    if (m_nHeight > kBlockMaxHeight * sp)
        return false;
    // The height's rating with the width's and the fill's best cannot pass:
    // nothing below (the right edge's walk, the ledger search) can lift the
    // mean, and most candidates of a dense page are refused here unread.
    const double heightRating = RateRestFeature(rect.Height() / sp, kBlockHeight);
    if ((heightRating + kBestRating + kBestRating) / 3.0 <= kBlockAccept)
        return false;
    const StaffBreakpoint lines = LinesAt((rect.left + rect.right) / 2);
    const int c = (rect.top + rect.bottom) / 2;
    const int d = static_cast<int>(kBlockLineReach * sp);
    const int side = rect.Height() / kBlockSideDivisor;
    m_bBelowLine = side < c - lines.y[1] && c - lines.y[1] < d;
    m_bAboveLine = side < lines.y[2] - c && lines.y[2] - c < d;

    const int height = rect.Height();
    while (rect.right < m_page.Width()) {
        const PageRun run = m_runs.Column(rect.right, c);
        const int covered = std::min(run.end, rect.bottom) - std::max(run.start, rect.top);
        if (!run.black || covered <= kBlockColumnCover * height)
            break;
        ++rect.right;
    }

    if (!m_bBelowLine && !m_bAboveLine) {
        const int rows = static_cast<int>(kBlockLedgerRows * sp);
        const double longer = rect.Width() + kBlockLedgerOverhang * sp;
        const auto ledgerNear = [&](int edge) {
            for (int y = edge - rows; y <= edge + rows; ++y) {
                if (std::abs(y - c) <= side)
                    continue;
                const PageRun run = m_runs.Row(rect.left, y);
                if (run.black && run.Width() > longer)
                    return true;
            }
            return false;
        };
        m_bBelowLine = ledgerNear(rect.top);
        m_bAboveLine = ledgerNear(rect.bottom - 1);
        if (m_bBelowLine && m_bAboveLine)
            return false;
    }

    // Without a line flag, or when even a full fill could not lift the
    // size's ratings over the threshold, the block is refused unprojected.
    if (!m_bBelowLine && !m_bAboveLine)
        return false;
    const double size = heightRating + RateRestFeature(rect.Width() / sp, kBlockWidth);
    if ((size + kBestRating) / 3.0 <= kBlockAccept || !ProjectRows(rect))
        return false;
    long black = 0;
    for (int i = 0; i < rect.Height(); ++i)
        black += m_work[static_cast<std::size_t>(i)];
    const double fill = static_cast<double>(black) / (static_cast<double>(rect.Height()) * rect.Width());
    return (size + RateRestFeature(fill, kBlockFill)) / 3.0 > kBlockAccept;
}
