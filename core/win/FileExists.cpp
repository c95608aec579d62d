#include "core/FileExists.h"

#include "core/FileException.h"
#include "core/FilePath.h"
#include "core/Utf16.h"

#include <windows.h>

#include <optional>

namespace {

[[noreturn]] void ThrowLastError(const std::string& path)
{
    CFileException::ThrowOsError(static_cast<int>(::GetLastError()), path);
}

// The name the file layer would open: the full path as typed (trailing dots
// and spaces kept, "CON.mp4" a file) in its long-path form, or, for a
// device, the full path itself.
std::wstring NameToLookUp(const std::wstring& wide, const std::string& path)
{
    const std::optional<std::wstring> full = LiteralFullPath(wide);
    if (!full)
        ThrowLastError(path);
    return LongPathForm(*full).value_or(*full);
}

} // namespace

bool FileExists(const std::string& path)
{
    // A text that is no name (not UTF-8, empty, with a zero in it) names
    // nothing that could exist.
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        return false;
    if (::GetFileAttributesW(NameToLookUp(*wide, path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: // characters no name on the drive can hold
        return false;
    default:
        ThrowLastError(path);
    }
}
