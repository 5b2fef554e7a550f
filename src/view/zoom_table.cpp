/*
 * Clamps zoom indexes before the table lookup: -3 yields 8/100, 20 yields 400/100.
 */
#include "view/zoom_table.h"

#include <algorithm>

int ClampZoomIndex(int index)
{
    return std::clamp(index, 0, static_cast<int>(g_zoomTable.size()) - 1);
}

CScaleRatio ZoomRatio(int index)
{
    return {std::max(g_zoomTable[static_cast<std::size_t>(ClampZoomIndex(index))], 1), 100};
}
