#pragma once
// The walk of the treble and C clef finders over a column profile: regions
// around strong columns, each tried alone and joined to the regions found
// just before it.

#include <cstdint>
#include <functional>
#include <span>

// Calls `tryRange(s, e)` for every range of the walk: each region alone,
// then joined to up to `joins` earlier regions (the nearest first), each
// join only when the one before it was tried, when the joined range is at
// most `maxWidth` wide and the gap to the earlier region at most
// `maxWidth` / 2.
void WalkRegions(std::span<const std::int16_t> profile, int n, int threshold, int maxWidth,
                 int joins, const std::function<void(int, int)>& tryRange);
