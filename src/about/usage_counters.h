#pragma once
// The counters panel of the About box (Shift, Ctrl and a double click): how
// much the program has been used, in the text of string 24.

#include <cstdint>
#include <string>

struct UsageCounters {
    std::string strVersion;
    int nRegistryVersion = 0;
    int nRunCount = 0;
    // The stored total and the seconds of this run.
    std::uint32_t dwRunningSeconds = 0;
    int nRecognitions = 0;
    int nMidiConversions = 0;
    std::string strCompilationDate;
};

// The counters of this run, from the settings in memory and the time since
// the program started.
UsageCounters CurrentUsageCounters();

// String 24 filled with `counters`, the running time as hours:mm:ss.
std::string FormatUsageCounters(const UsageCounters& counters);
