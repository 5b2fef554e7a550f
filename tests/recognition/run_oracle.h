#pragma once
// Holds the run sets of a built page against the pixels: every record word,
// every index entry, and the readers and projections at sampled positions
// (with positions off the page among them).

#include "test_page.h"

#include <random>

void ExpectRecordsMatchPixels(const CTestPage& page, CBuiltPage& built);
void ExpectReadersMatchPixels(const CTestPage& page, CBuiltPage& built, std::mt19937& random,
                              int samples);
void ExpectProjectionsMatchPixels(const CTestPage& page, CBuiltPage& built, std::mt19937& random,
                                  int samples);
// Every position of the page: the row run and the column run through it
// (FindRunInRow, GetRunAt), and the counts of every row from it to `span`
// pixels on and of every column from it to `span` rows on (ProjectRectRows
// and ProjectRowsUpToEdges, ProjectRect, over the whole page's height or
// width).
void ExpectEveryPositionMatchesPixels(const CTestPage& page, CBuiltPage& built, int span);
