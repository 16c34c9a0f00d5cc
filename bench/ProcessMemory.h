#pragma once
// This process's memory as the kernel counts it, for the benchmarks' figures.

#include <fstream>
#include <string>

namespace quillon::bench {

// A figure of /proc/self/status in bytes ("VmRSS:" resident now, "VmHWM:" its peak).
inline double processMemoryBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) * 1024; // given in kB
    }
    return 0;
}

inline double peakResidentMiB()
{
    return processMemoryBytes("VmHWM:") / (1024 * 1024);
}

// Lets VmHWM start again from the resident memory of now.
inline void resetPeakResidentMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace quillon::bench
