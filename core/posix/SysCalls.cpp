#include "SysCalls.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>

// clang-format off
int SysCalls::Open(const char* path, int flags) const { return ::open(path, flags); }
int SysCalls::Fstat(int fd, struct stat* st) const { return ::fstat(fd, st); }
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
