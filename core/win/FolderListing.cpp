/*
 * Opens folders, lists their entries with their kinds, and opens child folders so that a walk does
 * not wander through links or onto another volume. OpenNamed opens the folder a given path names,
 * following links; List reads its entries by path; OpenChild takes one of those items and reopens
 * it without following links, accepting it only if it is still the folder that was listed. Items
 * must therefore go back to the same OpenFolder that listed them. Each OpenFolder keeps its handle
 * until destroyed, while LookAtNamed answers for a single path and keeps nothing open.
 */
#include "core/FolderListing.h"

#include "core/FileException.h"
#include "core/FilePath.h"
#include "core/Utf16.h"

#include <windows.h>

#include <new>

namespace {

// Takes the code as a value because some callers close a handle first, and CloseHandle may change
// GetLastError.
[[noreturn]] void ThrowError(DWORD error, const std::string& path)
{
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
        throw std::bad_alloc();
    CFileException::ThrowOsError(static_cast<int>(error), path);
}

// Opened to ask, with no access to the data: nothing is read, written or
// kept from anyone, and a folder opens too.
HANDLE OpenToAsk(const std::wstring& path, bool followReparse)
{
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | (followReparse ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                         nullptr);
}

NodeIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    // The file index comes in two 32-bit halves; the high one is widened before the shift, as
    // shifting a 32-bit value by 32 is undefined. High 1 and low 2 give 4294967298.
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the entry at path, not following a reparse point; nothing
// known when it cannot be opened.
NodeIdentity IdentityAt(const std::wstring& path)
{
    const HANDLE handle = OpenToAsk(path, false);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known ? IdentityOf(info) : NodeIdentity{};
}

std::wstring Join(const std::wstring& folder, std::wstring_view name)
{
    std::wstring path = folder;
    // Long-path names are taken literally, so a doubled separator would not be merged; a folder
    // opened as "C:\films\" already ends in one, and none is added.
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/'))
        path += L'\\';
    path += name;
    return path;
}

// Whether a reparse point is a link of some kind, which the walk never goes
// through; other kinds (a file kept in the cloud, a deduplicated file) are
// the files they stand for.
bool IsLinkKind(DWORD tag)
{
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

} // namespace

OpenFolder::~OpenFolder()
{
    ::CloseHandle(m_handle);
}

std::unique_ptr<OpenFolder> OpenFolder::OpenNamed(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        throw CFileException(CFileException::badPath, -1, path);
    const std::optional<std::wstring> longPath = LiteralLongPath(*wide);
    if (!longPath)
        throw CFileException(CFileException::badPath, -1, path);
    const HANDLE handle = OpenToAsk(*longPath, true);
    if (handle == INVALID_HANDLE_VALUE)
        ThrowError(::GetLastError(), path);
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        ThrowError(error, path);
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        ThrowError(ERROR_DIRECTORY, path);
    }
    return std::unique_ptr<OpenFolder>(new OpenFolder(FolderState{handle, *longPath}, IdentityOf(info)));
}

// path serves only for error reports; the search itself runs on m_path.
std::vector<FolderItem> OpenFolder::List(const std::string& path) const
{
    std::vector<FolderItem> items;
    WIN32_FIND_DATAW data = {};
    const HANDLE search = ::FindFirstFileExW(Join(m_path, L"*").c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // The root of a drive has no "." or ".." entries, so an empty one reports no match, which
        // is an empty list and not a failure.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
            return items;
        ThrowError(error, path);
    }
    try {
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            FolderItem item;
            item.name = Narrow(name);
            const DWORD attributes = data.dwFileAttributes;
            const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // The tag in dwReserved0 means something only when the reparse attribute is set.
            // Symbolic links go first because one to a folder also carries the directory attribute
            // and would otherwise count as a mount point.
            if (reparse && data.dwReserved0 == IO_REPARSE_TAG_SYMLINK)
                item.kind = ItemKind::symbolicLink;
            else if (folder && reparse && IsLinkKind(data.dwReserved0))
                // A junction, or a volume mounted there: not entered.
                item.kind = ItemKind::mountPoint;
            else if (folder)
                item.kind = ItemKind::folder;
            else if (attributes & FILE_ATTRIBUTE_DEVICE)
                item.kind = ItemKind::special;
            else
                item.kind = ItemKind::file;
            if (item.kind == ItemKind::file || item.kind == ItemKind::folder) {
                item.id = IdentityAt(Join(m_path, name));
                // A zero device is taken as an identity that could not be read, and the folder
                // keeps its kind; a known device other than this folder's marks a volume boundary.
                if (item.kind == ItemKind::folder && item.id.device != 0 && item.id.device != m_id.device)
                    item.kind = ItemKind::mountPoint;
            }
            items.push_back(std::move(item));
        } while (::FindNextFileW(search, &data));
        // FindNextFileW returns zero both at the end and on failure; only the code tells them
        // apart, and it must be read before any other call. A failure discards the items read so
        // far.
        const DWORD error = ::GetLastError();
        if (error != ERROR_NO_MORE_FILES)
            ThrowError(error, path);
    } catch (...) {
        ::FindClose(search);
        throw;
    }
    ::FindClose(search);
    return items;
}

// Gives null when the child is gone, was replaced or has a name that cannot be widened, and throws
// for other failures.
std::unique_ptr<OpenFolder> OpenFolder::OpenChild(const FolderItem& item, const std::string& path) const
{
    const std::optional<std::wstring> name = Widen(item.name);
    if (!name)
        return nullptr;
    std::wstring childPath = Join(m_path, *name);
    const HANDLE handle = OpenToAsk(childPath, false);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return nullptr;
        ThrowError(error, path);
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        ThrowError(error, path);
    }
    // Something else put in its place since the listing: a link, a file,
    // another folder.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !(IdentityOf(info) == item.id)) {
        ::CloseHandle(handle);
        return nullptr;
    }
    return std::unique_ptr<OpenFolder>(new OpenFolder(FolderState{handle, std::move(childPath)}, item.id));
}

// Answers with an empty NamedNode where OpenNamed would throw, so a caller cannot tell a missing
// path from one that could not be opened.
NamedNode LookAtNamed(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        return {};
    const std::optional<std::wstring> longPath = LiteralLongPath(*wide);
    if (!longPath)
        return {};
    const HANDLE handle = OpenToAsk(*longPath, true);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known)
        return {};
    return {(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, IdentityOf(info)};
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    // Testing a single byte is enough even in UTF-8, where a separator's byte value never occurs
    // inside a longer character. "C:\films" and "a" give "C:\films\a"; "C:\" and "a" give "C:\a".
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += name;
    return path;
}
