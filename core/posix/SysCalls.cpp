#include "SysCalls.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

// clang-format off
int SysCalls::Open(const char* path, int flags) const { return ::open(path, flags); }
int SysCalls::SetLease(int fd, int type) const { return ::fcntl(fd, F_SETLEASE, type); }
int SysCalls::Flock(int fd, int operation) const { return ::flock(fd, operation); }
ssize_t SysCalls::Pread(int fd, void* buffer, std::size_t count, off_t offset) const { return ::pread(fd, buffer, count, offset); }
ssize_t SysCalls::Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) const { return ::pwrite(fd, buffer, count, offset); }
int SysCalls::Fdatasync(int fd) const { return ::fdatasync(fd); }
int SysCalls::Ftruncate(int fd, off_t length) const { return ::ftruncate(fd, length); }
int SysCalls::Close(int fd) const { return ::close(fd); }
int SysCalls::Fstatfs(int fd, struct statfs* fs) const { return ::fstatfs(fd, fs); }
int SysCalls::Syncfs(int fd) const { return ::syncfs(fd); }
// clang-format on

int SysCalls::Fstat(int fd, struct stat* st) const
{
    // Asked of the filesystem itself, not of what the kernel last heard:
    // FUSE keeps a file's length for a while (a mirror such as bindfs
    // would give the length from before a change made under another name),
    // and a lock appended at a stale length would overwrite the file's end.
    // Local filesystems answer as fstat does. (fstatat with an empty name
    // drops the flag on recent kernels: statx keeps it.)
    struct statx x = {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &x) != 0)
        return errno == ENOSYS ? ::fstat(fd, st) : -1;
    *st = {};
    st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    st->st_ino = x.stx_ino;
    st->st_mode = x.stx_mode;
    st->st_nlink = x.stx_nlink;
    st->st_uid = x.stx_uid;
    st->st_gid = x.stx_gid;
    st->st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
    st->st_size = static_cast<off_t>(x.stx_size);
    st->st_blksize = static_cast<blksize_t>(x.stx_blksize);
    st->st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
    st->st_atim = {x.stx_atime.tv_sec, x.stx_atime.tv_nsec};
    st->st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
    st->st_ctim = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
    return 0;
}

int SysCalls::RecordLock(int fd, int type) const
{
    struct flock whole = {};
    whole.l_type = static_cast<short>(type);
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0; // to the end, wherever it comes to be
    return ::fcntl(fd, F_OFD_SETLK, &whole);
}

namespace {

// This process's /proc/self/fd, opened once: reopening through it looks up
// one name instead of four. A child made by fork() must not use its
// parent's, which names the parent's descriptors; it opens its own.
// Atomic: quorvel-cli --jobs opens files from several threads at once, and
// the first ones may all find it not yet opened.
std::atomic<int> g_descriptorFolder{-1};

void ForgetDescriptorFolder()
{
    const int folder = g_descriptorFolder.exchange(-1);
    if (folder >= 0)
        ::close(folder);
}

int DescriptorFolder()
{
    static const bool registered = ::pthread_atfork(nullptr, nullptr, ForgetDescriptorFolder) == 0;
    (void)registered;
    int folder = g_descriptorFolder.load();
    if (folder >= 0)
        return folder;
    folder = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    int none = -1;
    if (!g_descriptorFolder.compare_exchange_strong(none, folder)) {
        // Another thread opened it first: its descriptor is the one kept.
        ::close(folder);
        return none;
    }
    return folder;
}

} // namespace

int SysCalls::Reopen(int fd, int flags) const
{
    // The descriptor's entry in /proc is a link to the very file it has
    // open, not to its name: Linux's way of opening an O_PATH descriptor
    // for reading and writing. The name is made without allocating.
    const int folder = DescriptorFolder();
    if (folder < 0)
        return -1;
    char name[12];
    char digits[12];
    int count = 0;
    unsigned value = static_cast<unsigned>(fd);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t end = 0;
    while (count > 0)
        name[end++] = digits[--count];
    name[end] = '\0';
    return ::openat(folder, name, flags);
}

const SysCalls& SystemCalls()
{
    static const SysCalls calls;
    return calls;
}
