/*
 * Searches for the character width whose measured text comes nearest to the box, stepping by one
 * from a starting width until the difference changes sign, the text stops changing or the steps
 * run out.
 */
#include "text_width_fit.h"

#include <algorithm>
#include <cstdlib>

int FitCharacterWidth(int start, int boxWidth, const std::function<int(int width)>& measure)
{
    int width = std::max(start, 1);
    int measured = measure(width);
    int difference = measured - boxWidth;
    int best = width;
    int bestDifference = difference;
    // The direction is chosen once: a text that is too narrow grows, one too wide shrinks. For a
    // box of 57, width 5 measuring 50 and 6 measuring 60, the search crosses and keeps 6.
    const int step = difference <= 0 ? 1 : -1;
    int stalled = 0;
    for (int i = 0; i < kMaxWidthSteps && difference != 0; ++i) {
        if (width + step < 1)
            break;
        width += step;
        const int next = measure(width);
        const int nextDifference = next - boxWidth;
        // Of two widths as near, the later one, unless it measured the same:
        // a width that changes nothing is no better.
        if (std::abs(nextDifference) < std::abs(bestDifference) ||
            (std::abs(nextDifference) == std::abs(bestDifference) && next != measured)) {
            best = width;
            bestDifference = nextDifference;
        }
        const bool crossed = (nextDifference > 0) != (difference > 0) || nextDifference == 0;
        stalled = next == measured ? stalled + 1 : 0;
        measured = next;
        difference = nextDifference;
        if (crossed || stalled >= kStalledWidthSteps)
            break;
    }
    return best;
}
