#pragma once
// The peak resident size of this program in kB (VmHWM: unlike the resource
// usage, it does not count the memory of the process that started it); -1
// when it cannot be read.

#include <cstdio>

inline long PeakKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
            break;
    }
    std::fclose(status);
    return peak;
}
