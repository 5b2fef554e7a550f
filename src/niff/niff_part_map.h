#pragma once
// The parts of a score part as the NIFF variant that splits instruments sees
// them: for every part number (an instrument-template index) in use, the
// largest number of its staves in one system. Each of those staves becomes a
// NIFF part of its own; MapPartId numbers them consecutively, the parts in
// ascending order and the staves of one part in the order they are met after
// the last ResetPartCounters.

#include <vector>

class CNiffPartMap
{
public:
    // Counting, system by system: every staff of a system with its part.
    void StartSystem();
    void CountStaff(int part);
    void EndSystem();

    // True when some part has more than one staff in a system.
    bool HasSplitParts() const;
    // The largest number of staves of `part` in one system; 0 when unused.
    int LargestCount(int part) const;

    void ResetPartCounters();
    // The NIFF part id of the next staff of `part`; -1 for a part the map
    // does not hold.
    int MapPartId(int part);

private:
    struct Entry {
        int nPart;
        int nLargest;
        int nRunning;
    };
    // Sorted by part number.
    std::vector<Entry> m_entries;
};
