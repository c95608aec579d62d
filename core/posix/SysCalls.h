#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>

#include <cstddef>

// The system calls the file layer makes, behind one seam so that tests can
// make any of them fail. The real implementation calls the system directly;
// each function returns what the system call returns and leaves errno set.
class SysCalls
{
public:
    virtual ~SysCalls() = default;

    virtual int Open(const char* path, int flags) const;
    // Opens anew, with flags, the file that fd (an O_PATH descriptor) has
    // open: the same file, whatever its path names by now.
    virtual int Reopen(int fd, int flags) const;
    virtual int Fstat(int fd, struct stat* st) const;
    // fcntl(fd, F_SETLEASE, type).
    virtual int SetLease(int fd, int type) const;
    virtual int Flock(int fd, int operation) const;
    // fcntl(fd, F_OFD_SETLK) with a lock of type (F_WRLCK, F_UNLCK) over the
    // whole file, however long it grows: a record lock of the open file
    // description, which conflicts with every other record lock (fcntl, lockf).
    virtual int RecordLock(int fd, int type) const;
    virtual ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) const;
    virtual ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) const;
    virtual int Fdatasync(int fd) const;
    virtual int Ftruncate(int fd, off_t length) const;
    virtual int Fstatfs(int fd, struct statfs* fs) const;
    virtual int Syncfs(int fd) const;
    virtual int Close(int fd) const;
};

// The system itself.
const SysCalls& SystemCalls();
