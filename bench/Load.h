#pragma once

#include <string>

// The machine's load (1-minute average, /proc/loadavg) at the start and end
// of a measurement: the machine may be shared, and on a disk every
// fdatasync waits for the other programs' writes.
class LoadWatch
{
public:
    LoadWatch();
    std::string Text() const;

private:
    std::string m_start;
};
