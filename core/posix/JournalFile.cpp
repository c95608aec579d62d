/*
 * Keeps the journals of file batches on disk and describes the files recorded in them. Create
 * makes a journal and locks it with flock; the lock lasts until the descriptor is closed, at the
 * latest when the process ends, so a journal that can be locked has no running batch.
 * TakeAbandoned collects those for Read, while Replace rewrites the contents as a batch goes on.
 * Clear drops the records but keeps file and lock, Remove deletes the file, and Release only lets
 * go of it.
 */
#include "core/JournalFile.h"

#include "core/FileException.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace {

// Create ends its names with this and TakeAbandoned looks for it, so both must keep to the same
// suffix.
constexpr std::string_view kSuffix = ".journal";

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

[[noreturn]] void ThrowError(int error, const std::string& path)
{
    CFileException::ThrowOsError(error, path);
}

// Makes folder and the folders above it that are missing; the last one
// private to the user.
void MakeFolder(const std::string& folder)
{
    // The search starts at 1 to pass over the leading slash: "/home/u/state" makes "/home" and
    // "/home/u" here, and the whole path after the loop.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowError(errno, part);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowError(errno, folder);
    // mkdir reports EEXIST for a plain file too, so what stands there still has to be shown to be
    // a folder.
    struct stat st = {};
    if (::stat(folder.c_str(), &st) != 0)
        ThrowError(errno, folder);
    if (!S_ISDIR(st.st_mode))
        ThrowError(ENOTDIR, folder);
    // Ours and open to others: made private, as it would have been made.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
}

// Makes a new name in the folder durable, which syncing the file alone does not promise. EINVAL is
// let pass: it means that the filesystem cannot sync a folder.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowError(errno, folder);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL)
        ThrowError(error, folder);
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

// Takes XDG_STATE_HOME, then HOME, then the user database. A value that is not an absolute path
// counts as not set, and nullopt means that none of the three gave one.
std::optional<std::string> JournalFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/Tarnwell";
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "";
    if (base.empty()) {
        const passwd* user = ::getpwuid(::geteuid());
        if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
            return std::nullopt;
        base = user->pw_dir;
    }
    return base + "/.local/state/Tarnwell";
}

std::unique_ptr<JournalFile> JournalFile::Create(const std::string& folder)
{
    MakeFolder(folder);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Process 4321 at clock count 987 gets "batch-4321-987.journal"; should the name exist
    // already, O_EXCL makes the open fail rather than share the file.
    const std::string path =
        folder + "/batch-" + std::to_string(::getpid()) + "-" + std::to_string(now) + std::string(kSuffix);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        ThrowError(errno, path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        ::close(fd);
        ThrowError(error, path);
    }
    // Marked as new, so that the first durable Replace also syncs the folder.
    return std::unique_ptr<JournalFile>(new JournalFile(path, fd, true));
}

// Each journal returned is open and locked by this process, which keeps other processes from
// taking it until it is released. A folder that cannot be opened gives an empty list.
std::vector<std::unique_ptr<JournalFile>> JournalFile::TakeAbandoned(const std::string& folder)
{
    std::vector<std::unique_ptr<JournalFile>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix)
            continue;
        const std::string path = folder + "/" + std::string(name);
        // A symbolic link fails to open and is passed over; anything else that is not a regular
        // file is dropped by the check below.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Held: its batch still runs. Once ours, the name must still lead to
        // it: a process that took it before us may have mended and deleted it.
        struct stat held = {};
        struct stat named = {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)
            || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev
            || held.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        found.push_back(std::unique_ptr<JournalFile>(new JournalFile(path, fd, false)));
    }
    ::closedir(dir);
    return found;
}

std::string JournalFile::Read() const
{
    std::string bytes;
    char buffer[8192];
    off_t at = 0;
    for (;;) {
        // Reads at an explicit offset, so a second Read starts from the beginning again. A journal
        // of 10000 bytes comes as 8192, then 1808, then 0, which ends the loop.
        const ssize_t got = ::pread(Fd(m_handle), buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return bytes;
}

// Overwrites in place from offset 0, so the descriptor, its lock and the name stay the same.
// Without durable, the bytes are handed to the system but not forced to the disk.
void JournalFile::Replace(std::string_view bytes, bool durable)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put =
            ::pwrite(Fd(m_handle), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so ENOSPC stands in for it.
        if (put <= 0)
            ThrowError(put < 0 ? errno : ENOSPC, m_path);
        done += static_cast<std::size_t>(put);
    }
    // What is left of a longer journal before goes: records of files already
    // done would only be looked at for nothing.
    if (::ftruncate(Fd(m_handle), static_cast<off_t>(bytes.size())) != 0)
        ThrowError(errno, m_path);
    if (!durable)
        return;
    int result;
    do {
        result = ::fdatasync(Fd(m_handle));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        ThrowError(errno, m_path);
    // Needed once per new file. The flag is cleared only after the sync succeeds, so if SyncFolder
    // throws, the next durable call tries again.
    if (m_isNew) {
        SyncFolder(FolderOf(m_path));
        m_isNew = false;
    }
}

void JournalFile::Clear() noexcept
{
    if (m_handle >= 0)
        (void)::ftruncate(Fd(m_handle), static_cast<off_t>(kJournalHeaderSize));
}

// The name goes while the lock is still held. A TakeAbandoned that has already opened the file can
// lock it only after the close, and then no longer finds it under that name.
void JournalFile::Remove() noexcept
{
    if (m_handle < 0)
        return;
    ::unlink(m_path.c_str());
    Release();
}

void JournalFile::Release() noexcept
{
    if (m_handle < 0)
        return;
    ::close(Fd(m_handle));
    // Makes a second Release or a later Remove or Clear do nothing.
    m_handle = -1;
}

std::string FullPathForJournal(const std::string& path)
{
    std::optional<std::string> here;
    return FullPathForJournal(path, here);
}

// here caches the current folder, with its final slash, so that a caller with many paths asks for
// it once; it must not outlive a change of the current folder. With "/srv/" in it, "a.txt" becomes
// "/srv/a.txt".
std::string FullPathForJournal(const std::string& path, std::optional<std::string>& here)
{
    if (!path.empty() && path.front() == '/')
        return path;
    if (!here) {
        std::string folder;
        // Given a null buffer, getcwd allocates one with malloc, so it goes back through free.
        if (char* found = ::getcwd(nullptr, 0)) {
            folder = found;
            std::free(found);
        }
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        here = std::move(folder);
    }
    return *here + path;
}

std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path)
{
    std::optional<std::string> here;
    return DescribeForJournal(operation, path, here);
}

std::optional<JournalRecord> DescribeForJournal(JournalOperation operation, const std::string& path,
                                                std::optional<std::string>& here)
{
    JournalRecord record;
    record.operation = operation;
    record.path = FullPathForJournal(path, here);
    // Looked at, not opened: an open, even to read, would break another
    // program's lease on the file and keep it from taking one meanwhile.
    struct stat st = {};
    // Follows symbolic links: identity and length are those of the target, while the record's path
    // keeps the name given.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    record.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    record.lengthBefore = static_cast<std::uint64_t>(st.st_size);
    return record;
}

// Gives the same device and inode pair that DescribeForJournal records, but for a node of any
// type, not just a regular file.
std::optional<FileId> IdentityOf(const std::string& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}
