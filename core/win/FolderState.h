#pragma once

#include <string>

// What the Windows folder listing keeps for one OpenFolder
// (core/FolderListing.h), without Windows' headers: the handle is a HANDLE.
struct FolderState {
    void* m_handle = nullptr; // kept open: the folder cannot be removed or renamed meanwhile
    std::wstring m_path;      // the long-path form
};
