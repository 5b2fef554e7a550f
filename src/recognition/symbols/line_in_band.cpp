/*
 * Finds the topmost staff line that a band of rows reaches within a tolerance.
 */
#include "recognition/symbols/tie_slur_attachment.h"

int FindLineInBand(const int lines[5], int top, int bottom, int tolerance)
{
    if (bottom <= lines[0] - tolerance || top > lines[kStaffLineCount - 1] + tolerance)
        return -1;
    for (int k = 0; k < kStaffLineCount; ++k) {
        // `bottom` is exclusive: at tolerance 0, a band 10 to 20 misses a line at 20.
        if (top <= lines[k] + tolerance && bottom > lines[k] - tolerance)
            return k;
    }
    return -1;
}
