#pragma once
// Small helpers the benchmark programs share: timing, writing a file, and the folder
// they work in.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench
{

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh folder named after the benchmark under TMPDIR (else /tmp), so a tmpfs can be
// chosen to leave only the CPU's share; empty when it cannot be made.
inline std::string MakeWorkFolder(const std::string& benchmark)
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr && *temporary ? temporary : "/tmp") +
                          "/" + benchmark + "_XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace bench
