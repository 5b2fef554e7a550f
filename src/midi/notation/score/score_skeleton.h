#pragma once
// The empty score a conversion fills: one score part named "Part" on
// 300-per-inch Letter pages, with the pages, systems and staves planned in
// the conversion's context. The first page's first system starts
// at y 500 and gives the 200 units below the later pages' top (300) back by
// narrowing the page's gaps; later pages start at 300.

#include "store/page_format.h"
#include "store/score_tree.h"

class CScore;
struct MidiToVovContext;

// Page kinds of BuildLayoutPage.
inline constexpr int kFirstOfSeveralPages = 0;
inline constexpr int kMiddlePage = 1;
inline constexpr int kLastPage = 2;

// The converted score's page format: a Letter page of 2550 x 3300 units
// with margins of 100.
PageFormat ConvertedPageFormat();
// The staff table of the score part and of every system: one entry per
// staff, each its own part (a voice template per voice up to the maximum
// voices), staffGap apart, systemGap below the last.
SystemStaffTable ConvertedStaffTable(const MidiToVovContext& ctx);
// The units the first page's gaps give back between two staves: the 200
// units of its lower top shared among its staves; 0 for a page of one
// staff, where there is no gap to take them from.
int FirstPageSqueeze(int systemsPerPage, int staffCount);
// Builds the score part and its pages into `score`, which holds nothing
// yet. 1, or 0 when the store refused a node (what was built stays).
int BuildScoreSkeleton(const MidiToVovContext& ctx, CScore& score);
// One page of `pageKind` after the selected one (the first at the start).
int BuildLayoutPage(const MidiToVovContext& ctx, CScore& score, int pageKind);
