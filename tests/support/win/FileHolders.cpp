// Another program taking a file alone, on Windows: an open that shares
// nothing, which the system refuses while any other handle has the file,
// in this process or another.

#include "FileHolders.h"
#include "WinTestFiles.h"

std::string WhyOthersCannotTakeAlone(const std::string& path)
{
    const HANDLE file = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "cannot open " + path + " sharing nothing (Windows error " + std::to_string(::GetLastError())
            + ")";
    ::CloseHandle(file);
    return {};
}
