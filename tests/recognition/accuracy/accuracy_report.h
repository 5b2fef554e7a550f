#pragma once
// The accuracy report: a table of the pages, grouped as engraved, degraded
// and real, with each kind's recall and precision, the note heads' pitch
// and value and the time of each page; then the kinds summed over each
// group, and the note heads over each variant.

#include "accuracy_pages.h"

#include <ostream>
#include <vector>

void PrintPageTable(std::ostream& out, const std::vector<PageResult>& results);
void PrintKindSummary(std::ostream& out, const std::vector<PageResult>& results);
void PrintVariantSummary(std::ostream& out, const std::vector<PageResult>& results);
// Every page's unpaired symbols, kind by kind: the truth's missed, and the
// found ones that stand for none.
void PrintUnpaired(std::ostream& out, const std::vector<PageResult>& results);

// The tallies of the scored pages of `group` summed.
PageTally SumOfGroup(const std::vector<PageResult>& results, PageGroup group);
