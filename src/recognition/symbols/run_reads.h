#pragma once
// Small reads of the page's runs that the stroke helpers share: the row run
// or column run through a pixel, with its colour.

#include "recognition/pages/runs/run_lookup.h"

class CRecognitionPage;

// A run [start, end) and whether it is black.
struct PageRun {
    int start = 0;
    int end = 0;
    bool black = false;

    int Width() const { return end - start; }
};

// The run of row y through x.
inline PageRun RowRunAt(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    const int white = FindRunInRow(page, start, end, y);
    return {start, end, white == 0};
}

// The run of column x through row y.
inline PageRun ColumnRunAt(const CRecognitionPage& page, int x, int y)
{
    std::int16_t start = static_cast<std::int16_t>(y);
    std::int16_t end = 0;
    const int white = GetRunAt(page, x, start, end);
    return {start, end, white == 0};
}
