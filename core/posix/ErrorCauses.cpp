// How the system's error numbers (errno) sort into the file error causes.

#include "core/FileException.h"

#include <cerrno>

CFileException::Cause CFileException::OsErrorToCause(int osError)
{
    switch (osError) {
    case ENOENT:
    case ESTALE: // the file is gone from the server behind a network filesystem
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR: // only when a folder takes the file's place while we open it
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the file-size limit (ulimit -f) or the filesystem's largest file
        return diskFull;
    case EIO:
    case ENXIO:  // the device behind the file is not there (unplugged, gone)
    case ENODEV: // the same, said by the filesystem
        return hardIO;
    // ENOMEM: the file layer raises std::bad_alloc, reported as running out
    // of memory, as the program's own allocations are.
    case EWOULDBLOCK: // lock or lease held by another process
        return sharingViolation;
    case ENOLCK: // no lock to be had
        return lockViolation;
    default:
        return genericException;
    }
}
