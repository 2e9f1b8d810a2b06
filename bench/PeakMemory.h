#pragma once
// The peak resident memory of the running program, as the probes report it.

#include <cstdio>

// Since the program was started, in kilobytes; 0 when unknown.
inline long PeakKilobytes()
{
    long peak = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        std::fclose(status);
    }
    return peak;
}
