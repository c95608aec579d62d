/*
 * Keeps a batch's journal in a file under the user's local application data, and describes files
 * so that a journal record can name them. Create opens a new journal and TakeAbandoned takes over
 * those no running process holds; after that, Read, Replace and Clear work through the open
 * handle, not the path. Each of them sets the file position itself, so they don't depend on one
 * another's order. Remove and Release end the object's use of the handle. DescribeForJournal looks
 * a file up by path and records its full path, identity and length.
 */
#include "core/JournalFile.h"

#include "Sdk.h"
#include "core/FileException.h"
#include "core/FilePath.h"
#include "core/Utf16.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::wstring_view kSuffix = L".journal";

// m_handle keeps the handle as an integer, with 0 for none; the system calls need it turned back.
HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Reads the thread's last error, so no other system call may come between the failure and this
// one.
[[noreturn]] void ThrowLastError(const std::string& path)
{
    CFileException::ThrowOsError(static_cast<int>(::GetLastError()), path);
}

std::wstring WideOf(const std::string& text)
{
    return Widen(text).value_or(std::wstring());
}

// Opens a journal for this process alone to write and delete: others may
// read it, never write or delete it while the handle is open, and an open
// without sharing (how an abandoned journal is taken) fails meanwhile.
HANDLE OpenJournal(const std::wstring& path, DWORD disposition, DWORD share)
{
    // DELETE access is what lets Remove mark the file for deletion through this same handle.
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::optional<std::string> JournalFolder()
{
    wchar_t buffer[32768];
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
    // 0 means unset or empty. When the buffer is too small the call returns the size it needs,
    // terminator included, so 32768 or more means that buffer holds no usable text.
    if (length == 0 || length >= 32768)
        return std::nullopt;
    return Narrow(std::wstring_view(buffer, length)) + "\\Tarnwell";
}

std::unique_ptr<JournalFile> JournalFile::Create(const std::string& folder)
{
    const std::wstring wideFolder = WideOf(folder);
    // %LOCALAPPDATA% is the user's own: a folder made in it is too.
    if (!::CreateDirectoryW(wideFolder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        ThrowLastError(folder);
    // Process 4120 at tick 86400000 gives batch-4120-86400000.journal. The system reuses process
    // ids, so the tick count tells apart two runs with the same one; should the name exist all the
    // same, CREATE_NEW fails and leaves that file as it is.
    const std::wstring name = L"batch-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
        + std::to_wstring(::GetTickCount64()) + std::wstring(kSuffix);
    const std::wstring path = wideFolder + L"\\" + name;
    const HANDLE handle = OpenJournal(path, CREATE_NEW, FILE_SHARE_READ);
    if (handle == INVALID_HANDLE_VALUE)
        ThrowLastError(Narrow(path));
    return std::unique_ptr<JournalFile>(
        new JournalFile(Narrow(path), reinterpret_cast<std::intptr_t>(handle), true));
}

std::vector<std::unique_ptr<JournalFile>> JournalFile::TakeAbandoned(const std::string& folder)
{
    std::vector<std::unique_ptr<JournalFile>> found;
    const std::wstring wideFolder = WideOf(folder);
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW((wideFolder + L"\\*" + std::wstring(kSuffix)).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        // In a do-while loop continue still runs the condition, so a skipped entry leads on to
        // FindNextFileW.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        const std::wstring path = wideFolder + L"\\" + entry.cFileName;
        // No sharing: this fails while the batch that writes it runs.
        const HANDLE handle = OpenJournal(path, OPEN_EXISTING, 0);
        // A journal that cannot be opened, for whatever reason, is passed over without an error;
        // the others are still taken.
        if (handle == INVALID_HANDLE_VALUE)
            continue;
        found.push_back(std::unique_ptr<JournalFile>(
            new JournalFile(Narrow(path), reinterpret_cast<std::intptr_t>(handle), false)));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

std::string JournalFile::Read() const
{
    std::string bytes;
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(Handle(m_handle), start, nullptr, FILE_BEGIN))
        return bytes;
    char buffer[8192];
    DWORD got = 0;
    // A read error ends the loop as the end of the file does: the caller gets the bytes read so
    // far.
    while (::ReadFile(Handle(m_handle), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

void JournalFile::Replace(std::string_view bytes, bool durable)
{
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(Handle(m_handle), start, nullptr, FILE_BEGIN))
        ThrowLastError(m_path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB a call, which also keeps the count within a DWORD: 2500000 bytes go out as
        // 1048576, 1048576 and 402848 when each call writes its whole chunk.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD put = 0;
        if (!::WriteFile(Handle(m_handle), bytes.data() + done, chunk, &put, nullptr))
            ThrowLastError(m_path);
        // A call that succeeds without writing anything would keep this loop running for ever, so
        // it counts as a full disk.
        if (put == 0)
            throw CFileException(CFileException::diskFull, -1, m_path);
        done += put;
    }
    // The file is cut at the current position, just after the new bytes; without this the tail of
    // a longer earlier content would stay behind them. The flush comes last so that it covers the
    // new length too.
    if (!::SetEndOfFile(Handle(m_handle)) || (durable && !::FlushFileBuffers(Handle(m_handle))))
        ThrowLastError(m_path);
    // Reached only once the flush has succeeded; a write that is not durable leaves the mark as it
    // was.
    if (durable)
        m_isNew = false;
}

void JournalFile::Clear() noexcept
{
    if (m_handle == 0)
        return;
    LARGE_INTEGER header{};
    header.QuadPart = static_cast<LONGLONG>(kJournalHeaderSize);
    // The cut falls at the file position, so nothing may be cut when the move to the header's end
    // fails.
    if (::SetFilePointerEx(Handle(m_handle), header, nullptr, FILE_BEGIN))
        ::SetEndOfFile(Handle(m_handle));
}

void JournalFile::Remove() noexcept
{
    if (m_handle == 0)
        return;
    FILE_DISPOSITION_INFO dispose{};
    // This only marks the file. It disappears when its last handle closes, which is why Release
    // follows.
    dispose.DeleteFile = TRUE;
    ::SetFileInformationByHandle(Handle(m_handle), FileDispositionInfo, &dispose, sizeof dispose);
    Release();
}

void JournalFile::Release() noexcept
{
    if (m_handle == 0)
        return;
    ::CloseHandle(Handle(m_handle));
    m_handle = 0;
}

std::string FullPathForJournal(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    const std::optional<std::wstring> full = wide ? LiteralFullPath(*wide) : std::nullopt;
    // A path that cannot be converted or made full is returned unchanged, so the caller gets no
    // sign of the failure.
    return full ? Narrow(*full) : path;
}

std::string FullPathForJournal(const std::string& path, std::optional<std::string>& here)
{
    // The system makes the path full: nothing to keep.
    (void)here;
    return FullPathForJournal(path);
}

std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path,
                                                std::optional<std::string>& here)
{
    (void)here;
    return DescribeForJournal(operation, path);
}

std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty())
        return std::nullopt;
    const std::optional<std::wstring> full = LiteralFullPath(*wide);
    const std::optional<std::wstring> longForm = full ? LongPathForm(*full) : std::nullopt;
    if (!longForm)
        return std::nullopt;
    // For its attributes alone: an open to read would keep the exclusive
    // open of another program (or of another run) out meanwhile.
    const HANDLE file = ::CreateFileW(longForm->c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    JournalRecord record;
    record.operation = operation;
    record.path = Narrow(*full);
    BY_HANDLE_FILE_INFORMATION info{};
    // Backup semantics let the open succeed on a folder too, so folders are turned away here,
    // along with devices and pipes.
    const bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info)
        && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    if (ok) {
        // The volume's serial number and the file's index together name the file, whatever path
        // led to it. Index halves 1 and 5 join to 4294967301.
        record.identity = {info.dwVolumeSerialNumber,
                           (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
        record.lengthBefore = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    }
    ::CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return record;
}

std::optional<FileId> IdentityOf(const std::string& path)
{
    const std::optional<JournalRecord> record = DescribeForJournal(JournalOperation::unlock, path);
    // The operation is only copied into the record and has no bearing on the identity.
    if (!record)
        return std::nullopt;
    return record->identity;
}
