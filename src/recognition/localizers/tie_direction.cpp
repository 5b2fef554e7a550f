// Which way a tie at a note curves, read from the page beside the note: the
// white gaps left of it widen upwards or downwards.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"
#include "store/stem_walks.h"

#include <cstdlib>

namespace
{

// The counts must differ by 4 or more to decide (rows).
constexpr int kDecidingDifference = 4;

} // namespace

int CLineSymbolSet::TieDirection(IScoreHost& score, int noteOffset) const
{
    if (m_pPage == nullptr)
        return 0;
    StemWalk walk;
    if (walk.Init(&score, 0, noteOffset) == 0 || walk.m_nX < 0 || walk.m_nY < 0)
        return 0;
    const CRecognitionPage& page = Page();
    const int g = RowRunAt(page, walk.m_nX, walk.m_nY).start - 1;
    if (g < 0)
        return 0;
    const int u = Units().U;
    int reference = -1;
    int up = 0;
    for (int y = walk.m_nY; y >= 0; --y) {
        const PageRun gap = RowRunAt(page, g, y);
        if (gap.black)
            break;
        const int width = g - gap.start;
        if (width >= u)
            continue;
        if (reference < 0)
            reference = width;
        else if (width > reference)
            ++up;
    }
    int down = 0;
    for (int y = walk.m_nY; y < page.Height(); ++y) {
        const PageRun gap = RowRunAt(page, g, y);
        if (gap.black)
            break;
        const int width = g - gap.start;
        if (reference >= 0 && width < u && width < reference)
            ++down;
    }
    if (std::abs(up - down) < kDecidingDifference)
        return 0;
    return down > up ? 1 : -1;
}
