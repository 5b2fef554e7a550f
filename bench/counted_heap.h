#pragma once
// The heap of a benchmark program, counted: linking counted_heap.cpp
// replaces the global operator new and delete with forms that count the
// allocations made while counting is on, and keep the bytes in use and
// their peak.

#include <cstddef>

namespace counted_heap
{

void SetCounting(bool on);
long Allocations();
void ResetAllocations();
std::size_t LiveBytes();
std::size_t PeakBytes();
// The peak starts again from the bytes in use now.
void ResetPeak();

} // namespace counted_heap
