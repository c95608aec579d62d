// The file helpers of the tests on Windows.

#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FilePath.h"
#include "core/Utf16.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <atomic>
#include <vector>

namespace {

// The thread's last Windows error, for messages.
std::string LastError()
{
    return "Windows error " + std::to_string(::GetLastError());
}

// Closes the file at the end of the scope. It shares reading, writing and deleting, so it does not
// keep other handles out. A failed open is only recorded, so callers check Ok() before they use
// the handle.
class Handle
{
public:
    Handle(const std::string& path, DWORD access, DWORD disposition)
        : m_handle(::CreateFileW(LongPath(path).c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool Ok() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

    bool MoveTo(std::uint64_t offset) const
    {
        LARGE_INTEGER distance{};
        distance.QuadPart = static_cast<LONGLONG>(offset);
        return ::SetFilePointerEx(m_handle, distance, nullptr, FILE_BEGIN);
    }

private:
    HANDLE m_handle;
};

} // namespace

// Text that is not UTF-8 fails the running test and gives an empty string. Where LiteralLongPath
// gives no value, the widened path is used unchanged.
std::wstring LongPath(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide) {
        ADD_FAILURE() << "not UTF-8: " << path;
        return {};
    }
    return LiteralLongPath(*wide).value_or(*wide);
}

// On failure the running test fails and m_path stays empty, which tells the destructor that there
// is nothing to remove.
TempDir::TempDir()
{
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) {
        ADD_FAILURE() << "no temporary folder: " << LastError();
        return;
    }
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The process id keeps test programs running at once apart, the counter the folders of one
        // program. A name left behind by an earlier process with the same id sends the loop on to
        // the next number.
        const std::wstring name = std::wstring(base, length) + L"quorvel-core-"
            + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        if (::CreateDirectoryW(name.c_str(), nullptr)) {
            m_path = Narrow(name);
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    ADD_FAILURE() << "cannot make a temporary folder: " << LastError();
}

TempDir::~TempDir()
{
    if (!m_path.empty())
        RemoveAll(LongPath(m_path));
}

std::string TempDir::operator/(std::string_view name) const
{
    return m_path + "\\" + std::string(name);
}

// Works depth first, since RemoveDirectoryW takes only an empty folder. Failures are not reported:
// what cannot be removed stays, and a missing path needs no work.
void RemoveAll(const std::wstring& longPath)
{
    const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // DeleteFileW refuses a read-only file, so the attribute goes first.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(longPath.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileW(longPath.c_str());
        return;
    }
    // A link or junction to a folder is removed itself but not entered, so the files it points to
    // survive.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((longPath + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..")
                    RemoveAll(longPath + L"\\" + name);
            } while (::FindNextFileW(search, &found));
            ::FindClose(search);
        }
    }
    ::RemoveDirectoryW(longPath.c_str());
}

void MakeFolder(const std::string& path)
{
    if (!::CreateDirectoryW(LongPath(path).c_str(), nullptr))
        ADD_FAILURE() << "make folder " << path << ": " << LastError();
}

void SetReadOnly(const std::string& path, bool readOnly)
{
    const std::wstring wide = LongPath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        ADD_FAILURE() << "attributes of " << path << ": " << LastError();
        return;
    }
    // Only the read-only bit changes; the other attributes are written back as they were read.
    const DWORD changed =
        readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (!::SetFileAttributesW(wide.c_str(), changed))
        ADD_FAILURE() << "set attributes of " << path << ": " << LastError();
}

std::string ReadFile(const std::string& path)
{
    // For a missing file both FileSize and ReadAt report a failure, and the result is empty.
    return ReadAt(path, 0, static_cast<std::size_t>(FileSize(path)));
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    const Handle file(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (!file.Ok()) {
        ADD_FAILURE() << "create " << path << ": " << LastError();
        return;
    }
    DWORD written = 0;
    if (!::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        || written != bytes.size())
        ADD_FAILURE() << "write " << path << ": " << LastError();
}

std::uint64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) {
        ADD_FAILURE() << "size of " << path << ": " << LastError();
        return 0;
    }
    // The high half is widened before the shift, because a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Returns fewer bytes than asked for when the file ends first: 10 bytes at offset 95 of a 100-byte
// file give 5.
std::string ReadAt(const std::string& path, std::uint64_t offset, std::size_t count)
{
    const Handle file(path, GENERIC_READ, OPEN_EXISTING);
    if (!file.Ok() || !file.MoveTo(offset)) {
        ADD_FAILURE() << "open " << path << ": " << LastError();
        return {};
    }
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(count - done), &got, nullptr)) {
            ADD_FAILURE() << "read " << path << ": " << LastError();
            return {};
        }
        // A successful read of no bytes means the end of the file; without this check the loop
        // would not finish.
        if (got == 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void WriteAt(const std::string& path, std::uint64_t offset, std::string_view bytes)
{
    // OPEN_EXISTING keeps the bytes around the written range, and makes a missing file a failure
    // instead of creating it.
    const Handle file(path, GENERIC_WRITE, OPEN_EXISTING);
    DWORD written = 0;
    if (!file.Ok() || !file.MoveTo(offset)
        || !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        || written != bytes.size())
        ADD_FAILURE() << "write " << path << " at " << offset << ": " << LastError();
}

// Gives nothing on success and the reason on failure, leaving it to the caller whether the test
// fails.
std::optional<std::string> ResizeFile(const std::string& path, std::uint64_t size)
{
    const Handle file(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (!file.Ok())
        return "open: " + LastError();
    // Sparse where the file system can be asked to; a file system that
    // cannot still gives the length.
    DWORD ignored = 0;
    ::DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    // SetEndOfFile cuts or extends the file at the current position, so the move comes first.
    if (!file.MoveTo(size) || !::SetEndOfFile(file.Get()))
        return "set the length: " + LastError();
    return std::nullopt;
}
