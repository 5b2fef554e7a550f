/*
 * Finds the most staves each part has in one system and turns that into consecutive ids. Counting
 * runs StartSystem, CountStaff per staff, EndSystem; MapPartId then uses the same running
 * counters, so they must be reset in between.
 */
#include "niff/niff_part_map.h"

#include <algorithm>

void CNiffPartMap::StartSystem()
{
    ResetPartCounters();
}

void CNiffPartMap::CountStaff(int part)
{
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), part,
                               [](const Entry& entry, int p) { return entry.nPart < p; });
    // Inserting at the found place keeps the order that the search and the id sums rely on.
    if (at == m_entries.end() || at->nPart != part)
        at = m_entries.insert(at, {part, 1, 0});
    ++at->nRunning;
}

void CNiffPartMap::EndSystem()
{
    for (Entry& entry : m_entries)
        entry.nLargest = std::max(entry.nLargest, entry.nRunning);
}

bool CNiffPartMap::HasSplitParts() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& entry) { return entry.nLargest > 1; });
}

int CNiffPartMap::LargestCount(int part) const
{
    for (const Entry& entry : m_entries)
        if (entry.nPart == part)
            return entry.nLargest;
    return 0;
}

void CNiffPartMap::ResetPartCounters()
{
    for (Entry& entry : m_entries)
        entry.nRunning = 0;
}

int CNiffPartMap::MapPartId(int part)
{
    int before = 0;
    for (Entry& entry : m_entries) {
        // With largest counts 2 and 1 for parts 0 and 1, part 0 yields 0, then 1, and part 1
        // yields 2. More calls than the largest count without a reset would run into the next
        // part's ids.
        if (entry.nPart == part)
            return before + entry.nRunning++;
        before += entry.nLargest;
    }
    return -1;
}
