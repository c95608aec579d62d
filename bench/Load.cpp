/*
 * Reads the first field of /proc/loadavg at construction and again in Text(), with "?" when
 * nothing can be read.
 */
#include "bench/Load.h"

#include <fstream>

namespace {

std::string Load()
{
    std::ifstream loadavg("/proc/loadavg");
    std::string oneMinute;
    loadavg >> oneMinute;
    return oneMinute.empty() ? "?" : oneMinute;
}

} // namespace

LoadWatch::LoadWatch()
    : m_start(Load())
{
}

std::string LoadWatch::Text() const
{
    return "load " + m_start + " -> " + Load();
}
