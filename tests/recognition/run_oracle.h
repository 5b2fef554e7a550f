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
