/*
 * Derives the two dependent values by integer division, dropping the remainder: 200 dots per inch
 * gives 3 and 33.
 */
#include "page_resolution.h"

std::int16_t g_nResolution = 300;
std::int16_t g_nResUnit = 4;
std::int16_t g_nResSixth = 50;
PageImageSize g_PageImageSize;

void SetPageResolution(int dotsPerInch)
{
    g_nResolution = static_cast<std::int16_t>(dotsPerInch);
    g_nResUnit = static_cast<std::int16_t>(dotsPerInch / 64);
    g_nResSixth = static_cast<std::int16_t>(dotsPerInch / 6);
}
