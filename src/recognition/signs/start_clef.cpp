// RecognizeStartClef: the clef at the start of a staff.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>

namespace
{

// The decision's thresholds: a clef's best score must pass its own.
// Treble 0.72, not 0.64: every treble clef of the accuracy pages scores at
// least 0.755, the F and C clefs of noisy pages up to 0.70 as trebles.
constexpr double kStartTreble = 0.72;
// Bass 0.62, not 0.66: noisy F clefs score 0.634, trebles at most 0.54.
constexpr double kStartBass = 0.62;
constexpr double kStartC = 0.55;
// A clef's tail is looked for at most a quarter of the staff height right
// of its box: the gap before a key signature's first accidental is wider.
constexpr int kClefTailReachDivisor = 4;
// A column of the tail holds more than the staff lines' ink (the least
// count of the columns looked at) by at least this many pixels.
constexpr int kClefTailInk = 2;

// Step 3: where the clef's ink starts in the window's profile (0 when at
// its left edge).
int InkStart(std::span<const std::int16_t> p, int n, int h)
{
    int a = -1;
    int g = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const int v = p[static_cast<std::size_t>(i)];
        if (v > (h + 4) / 8 && a == -1)
            a = i;
        if (v >= 2) {
            g = -1;
        } else if (g == -1) {
            g = i;
        } else if (i - g >= (h + 8) / 16 || i < (h + 2) / 3) {
            a = -1;
        }
    }
    return a;
}

} // namespace

void ExtendClefOverItsTail(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> profile,
                           int h)
{
    const SRect reach{rect.right, rect.top,
                      static_cast<std::int16_t>(std::min(page.Width(), rect.right + h / kClefTailReachDivisor)),
                      rect.bottom};
    const ProjectionStats stats = ProjectColumns(page, reach, profile);
    int tail = 0;
    while (tail < stats.count && profile[static_cast<std::size_t>(tail)] >= stats.min + kClefTailInk)
        ++tail;
    rect.right = static_cast<std::int16_t>(rect.right + tail);
}

int DecideStartClef(double g, double f, double c)
{
    if (g <= kStartTreble && f <= kStartBass && c <= kStartC)
        return 0;
    if (g > kStartTreble && g >= f && g >= c)
        return kClefTreble;
    if (f > kStartBass && f >= c)
        return kClefBass;
    if (c > kStartC)
        return kClefAlto; // the C clef's own kind replaces this
    return 0;
}

int RecognizeStartClef(const CRecognitionPage& page, SRect& rect, const SignWorkBuffers& lists,
                       const StaffRecord& staff, int index)
{
    const int top = staff.Breaks[0].y[0];
    const int bottom = staff.Breaks[0].y[kStaffLineCount - 1];
    const int h = bottom - top;
    const int x = staff.XStart;
    SRect window{static_cast<std::int16_t>(std::max(0, x - (h + 2) / 4)),
                 static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(std::min(page.Width() - 1, x + 9 * h / 8)),
                 static_cast<std::int16_t>(bottom)};
    ClefFinderInput in{page,    index,  window, window, window, lists.m_Profile, lists.m_Projection,
                       nullptr, nullptr};
    ProjectionStats stats = ProjectColumns(page, window, lists.m_Profile);
    const int n = window.right - window.left;
    if (n >= 2) {
        const int a = InkStart(lists.m_Profile, n, h);
        if (a > 0) {
            window.left = static_cast<std::int16_t>(window.left + a);
            in.window = in.start = in.end = window;
            stats = ProjectColumns(page, window, lists.m_Profile);
        }
    }
    ClefBest bass;
    ClefBest treble;
    ClefBest cClef;
    // The finders leave the projection as they find it: one serves the three.
    FindBassClefs(in, h, &bass);
    FindTrebleClefs(in, stats.min, &treble);
    FindCClefs(in, stats.min, &cClef);
    int code = DecideStartClef(treble.score, bass.score, cClef.score);
    const ClefBest* chosen = code == kClefTreble ? &treble : code == kClefBass ? &bass : &cClef;
    if (code == kClefAlto)
        code = cClef.kind;
    if (code != 0)
        rect = chosen->rect;
    rect.left = static_cast<std::int16_t>(std::max<int>(rect.left, x));
    return code;
}
