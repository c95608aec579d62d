#include "File.h"

#include "FilePath.h"
#include "Utf16.h"
#include "core/FileException.h"

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void ThrowNotRegular(const std::string& path)
{
    throw CFileException(CFileException::accessDenied, -1, path);
}

[[noreturn]] void ThrowLastError(const std::string& fileName)
{
    CFileException::ThrowOsError(static_cast<int>(::GetLastError()), fileName);
}

// The full path of path, relative to the current folder.
std::wstring FullPathName(const SysCalls& sys, const std::wstring& path, const std::string& given)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD needed = sys.GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data());
        if (needed == 0)
            ThrowLastError(given);
        if (needed < full.size()) {
            full.resize(needed);
            return full;
        }
        full.resize(needed); // too small: needed counts the terminating zero
    }
}

} // namespace

CFile::CFile(const SysCalls& sys)
    : m_sys(sys)
{
}

CFile::~CFile()
{
    Abort();
}

std::uint64_t CFile::Open(const std::string& path)
{
    Abort();

    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        throw CFileException(CFileException::badPath, -1, path);
    std::wstring full = FullPathName(m_sys, *wide, path);

    // Look before opening: a device must never be opened for writing.
    const std::optional<std::wstring> longForm = LongPathForm(full);
    if (!longForm)
        ThrowNotRegular(path);
    const DWORD attributes = m_sys.GetFileAttributesW(longForm->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        ThrowLastError(path);
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        ThrowNotRegular(path);

    // No sharing: fails while any other handle is open on the file, and
    // keeps every other open out until the file is closed.
    const HANDLE handle = m_sys.CreateFileW(longForm->c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE)
        ThrowLastError(path);
    m_handle = handle;

    // What was opened, and its length, through the handle: the path may
    // have been replaced by something else between the look and the open.
    ::SetLastError(NO_ERROR);
    if (m_sys.GetFileType(m_handle) != FILE_TYPE_DISK) {
        const DWORD error = ::GetLastError();
        Abort();
        if (error != NO_ERROR)
            CFileException::ThrowOsError(static_cast<int>(error), path);
        ThrowNotRegular(path);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!m_sys.GetFileInformationByHandle(m_handle, &info)) {
        const DWORD error = ::GetLastError();
        Abort();
        CFileException::ThrowOsError(static_cast<int>(error), path);
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        Abort();
        ThrowNotRegular(path);
    }

    m_fullPath = std::move(full);
    return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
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

void CFile::TrySetLength(std::uint64_t length) noexcept
{
    try {
        SetLength(length);
    } catch (const CFileException&) {
    }
}

void CFile::Close()
{
    if (m_handle == INVALID_HANDLE_VALUE)
        return;
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    // The handle is gone whatever CloseHandle says.
    if (!m_sys.CloseHandle(handle))
        ThrowLastError(std::string());
}

std::string CFile::GetFilePath() const
{
    return Narrow(m_fullPath);
}

void CFile::Abort() noexcept
{
    if (m_handle != INVALID_HANDLE_VALUE) {
        m_sys.CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
}
