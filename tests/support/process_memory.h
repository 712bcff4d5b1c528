#pragma once

#include <fstream>
#include <string>

namespace qrlogo::test {

// "VmRSS" (resident now) or "VmHWM" (the peak) of this process, in MiB.
inline double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    return 0;
}

// Starts the peak ("VmHWM") again from the resident memory of now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace qrlogo::test
