#include "core/File.h"

#include "Sdk.h"
#include "SysCalls.h"
#include "core/FileException.h"
#include "core/FilePath.h"
#include "core/Utf16.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>

namespace {

bool IsOutOfMemory(DWORD error)
{
    return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

// A Windows error as the file layer raises it: out of memory as the
// program's own allocations say it, anything else as a file error.
[[noreturn]] void ThrowSystemError(DWORD error, const std::string& fileName)
{
    if (IsOutOfMemory(error))
        throw std::bad_alloc();
    CFileException::ThrowOsError(static_cast<int>(error), fileName);
}

[[noreturn]] void ThrowLastError(const std::string& fileName)
{
    ThrowSystemError(::GetLastError(), fileName);
}

// The full path of path, its names as typed: only its start goes through
// GetFullPathNameW, which would drop trailing dots and spaces from names.
std::wstring FullPathName(const SysCalls& sys, const std::wstring& path, const std::string& given)
{
    const std::wstring start = StartOfPath(path);
    if (start.empty())
        return FullPathOf(path, start);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD needed =
            sys.GetFullPathNameW(start.c_str(), static_cast<DWORD>(full.size()), full.data());
        if (needed == 0)
            ThrowLastError(given);
        if (needed < full.size()) {
            full.resize(needed);
            return FullPathOf(path, full);
        }
        full.resize(needed); // too small: needed counts the terminating zero
    }
}

// A regular file, as its handle says: on a disk, and no folder, device or
// volume. A volume opened through a link has the disk type too, but none of
// the attributes a file always has (a file with none says NORMAL).
bool IsRegularFile(DWORD type, const BY_HANDLE_FILE_INFORMATION& info)
{
    return type == FILE_TYPE_DISK && info.dwFileAttributes != 0
        && !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

} // namespace

std::size_t RoomForHeldFiles()
{
    // Handles are bounded only by memory; a chunk's own bound is the less.
    return std::size_t{1} << 16;
}

void ReserveRoomForHeldFiles(std::size_t)
{
    // A process's handle table grows without waiting on other threads.
}

FileId CFile::Look(const std::string& path)
{
    Abort();
    m_hold.Hold();
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        Refuse(CFileException::badPath, -1, path);
    std::wstring full;
    try {
        full = FullPathName(m_sys, *wide, path);
    } catch (...) {
        Abort();
        throw;
    }
    const std::optional<std::wstring> longForm = LongPathForm(full);
    if (!longForm)
        Refuse(CFileException::accessDenied, -1, path);
    // Open, then look at what was opened: first for its attributes alone,
    // which reads and writes nothing, shares everything and follows links as
    // the open for writing would; a folder opens too, to be told apart.
    const HANDLE look = m_sys.CreateFileW(longForm->c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (look == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        Refuse(CFileException::OsErrorToCause(static_cast<int>(error)), static_cast<int>(error), path);
    }
    ::SetLastError(NO_ERROR);
    const DWORD type = m_sys.GetFileType(look);
    const DWORD typeError = type == FILE_TYPE_UNKNOWN ? ::GetLastError() : NO_ERROR;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = typeError == NO_ERROR && m_sys.GetFileInformationByHandle(look, &info);
    if (!known || !IsRegularFile(type, info)) {
        const DWORD error = typeError != NO_ERROR ? typeError : known ? NO_ERROR : ::GetLastError();
        m_sys.CloseHandle(look);
        if (error != NO_ERROR)
            Refuse(CFileException::OsErrorToCause(static_cast<int>(error)), static_cast<int>(error), path);
        Refuse(CFileException::accessDenied, -1, path);
    }
    m_look = look;
    m_path = path;
    m_fullPath = std::move(full);
    m_id = FileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return m_id;
}

std::uint64_t CFile::OpenLooked()
{
    // Then that same object, and no other, for reading and writing. No
    // sharing: fails while any other handle is open on the file's data, and
    // keeps every other open out until the file is closed.
    const HANDLE handle = m_sys.ReOpenFile(m_look, GENERIC_READ | GENERIC_WRITE, 0, 0);
    const DWORD reopenError = ::GetLastError();
    m_sys.CloseHandle(m_look);
    m_look = INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE)
        Refuse(CFileException::OsErrorToCause(static_cast<int>(reopenError)), static_cast<int>(reopenError),
               m_path);
    m_handle = handle;
    // The length through the handle that keeps writers out.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!m_sys.GetFileInformationByHandle(m_handle, &info)) {
        const DWORD error = ::GetLastError();
        Refuse(CFileException::OsErrorToCause(static_cast<int>(error)), static_cast<int>(error), m_path);
    }
    return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

FilesystemTraits CFile::Filesystem() const
{
    return {}; // each file flushed by itself, on a disk
}

bool CFile::MayBeARacingOpen(const CFileException&)
{
    return false;
}

void CFile::SyncFilesystem()
{
    Flush();
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    const DWORD method = from == begin ? FILE_BEGIN : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!m_sys.SetFilePointerEx(m_handle, distance, &position, method))
        ThrowLastError(std::string());
    return static_cast<std::uint64_t>(position.QuadPart);
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(count - done, std::numeric_limits<DWORD>::max()));
        DWORD got = 0;
        if (!m_sys.ReadFile(m_handle, bytes + done, chunk, &got))
            ThrowLastError(GetFilePath());
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void CFile::Write(const void* buffer, std::size_t count)
{
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!m_sys.WriteFile(m_handle, buffer, chunk, &written))
        ThrowLastError(GetFilePath());
    if (written < count)
        throw CFileException(CFileException::diskFull, -1, GetFilePath());
}

void CFile::Flush()
{
    if (!m_sys.FlushFileBuffers(m_handle))
        ThrowLastError(GetFilePath());
}

void CFile::SetLength(std::uint64_t length)
{
    if (length > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()))
        throw CFileException(CFileException::badSeek, -1, std::string());
    Seek(static_cast<std::int64_t>(length), begin);
    if (!m_sys.SetEndOfFile(m_handle))
        ThrowLastError(std::string());
}

void CFile::Close()
{
    if (m_handle == INVALID_HANDLE_VALUE) {
        Abort(); // only looked at, or nothing
        return;
    }
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    // The handle is gone whatever CloseHandle says.
    const bool closed = m_sys.CloseHandle(handle);
    const DWORD error = ::GetLastError();
    // Whatever was held is acted on now, should it end the program.
    m_hold.Release();
    if (!closed)
        ThrowSystemError(error, std::string());
}

std::string CFile::GetFilePath() const
{
    return Narrow(m_fullPath);
}

void CFile::Refuse(CFileException::Cause cause, int osError, const std::string& path)
{
    // The path may be m_path, which stays.
    Abort();
    if (osError >= 0 && IsOutOfMemory(static_cast<DWORD>(osError)))
        throw std::bad_alloc();
    throw CFileException(cause, osError, path);
}

void CFile::Abort() noexcept
{
    if (m_look != INVALID_HANDLE_VALUE) {
        m_sys.CloseHandle(m_look);
        m_look = INVALID_HANDLE_VALUE;
    }
    if (m_handle != INVALID_HANDLE_VALUE) {
        m_sys.CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    m_hold.Release();
}
