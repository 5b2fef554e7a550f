#pragma once
// The resident size of this program in kB, read from /proc/self/status; -1
// when it cannot be read. The peak (VmHWM), unlike the resource usage, does
// not count the memory of the process that started it.

#include <cstdio>

// The kB of the status line that `format` ("VmHWM: %ld") reads.
inline long StatusKilobytes(const char* format)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long value = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, format, &value) == 1)
            break;
    }
    std::fclose(status);
    return value;
}

inline long PeakKilobytes()
{
    return StatusKilobytes("VmHWM: %ld");
}

// The resident size now (VmRSS).
inline long ResidentKilobytes()
{
    return StatusKilobytes("VmRSS: %ld");
}

// Starts the peak (VmHWM) again from the resident size now, so that the
// next PeakKilobytes is the peak of what follows; false when the system
// does not allow it.
inline bool ResetPeakKilobytes()
{
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear == nullptr)
        return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}
