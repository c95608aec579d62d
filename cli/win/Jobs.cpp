// Several files at once on Windows: a file's identity from its volume and
// file index. One file at a time unless the user asks for more: Ctrl+C and
// the console's close are not held here while a file changes, so one file
// at a time keeps at most one file in the middle of its change when the
// console ends the program.

#include "cli/Jobs.h"

#include "Utf16.h"

#include <windows.h>

unsigned DefaultJobs(const std::vector<std::string_view>&)
{
    return 1;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide)
        return std::nullopt;
    // Opened to ask, with no access to the data: nothing is read, written or
    // kept from anyone, and a folder opens too.
    const HANDLE handle =
        ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

void StartWorkers(const std::function<void()>& start)
{
    start();
}
