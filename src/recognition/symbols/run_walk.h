#pragma once
// A walk along one run record a position at a time, as the fitting of a
// rest or a whole note steps across its candidate: the run read last is
// kept, and the record is read again only once a position leaves it.

#include "recognition/symbols/run_reads.h"

#include <cstdint>

// At(pos) is RecordRuns(record, limit).At(pos). A position inside the run
// read last gets that run without a read: the run holding a position is
// the same for every position in it.
class RecordRunWalk
{
public:
    RecordRunWalk(const std::int16_t* record, int limit) : m_runs(record, limit) {}

    PageRun At(int pos)
    {
        // The empty runs read outside the page or record hold no position,
        // so such a position is always read again.
        if (pos < m_run.start || pos >= m_run.end)
            m_run = m_runs.At(pos);
        return m_run;
    }

private:
    RecordRuns m_runs;
    PageRun m_run{};
};
