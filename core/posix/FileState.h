#pragma once

#include "core/SignalHold.h"

#include <cstdint>

// What the Linux file layer keeps for one CFile (core/File.h).
struct FileState {
    int m_look = -1; // an O_PATH descriptor, from Look to OpenLooked
    int m_fd = -1;   // open for reading and writing, and held
    // The position is kept here, and every read and write says where it
    // goes (pread, pwrite): moving costs no system call.
    std::uint64_t m_position = 0;
    std::uint64_t m_length = 0; // measured at the open, moved by our writes
    SignalHold m_hold;
};
