#pragma once

#include "core/SignalHold.h"

#include <cstdint>
#include <string>

// What the Windows file layer keeps for one CFile (core/File.h), without
// Windows' headers, which the shared header does without: the handles are
// HANDLEs (void*), INVALID_HANDLE_VALUE when there is none.
struct FileState {
    static void* NoHandle() noexcept { return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)); }

    void* m_look = NoHandle();   // for the attributes alone, from Look to OpenLooked
    void* m_handle = NoHandle(); // for reading and writing, sharing nothing
    std::wstring m_fullPath;     // the full path, names as typed
    SignalHold m_hold;
};
