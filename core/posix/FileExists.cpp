/*
 * Tells whether a path leads to anything, following symbolic links; errors other than ENOENT and
 * ENOTDIR are thrown.
 */
#include "core/FileExists.h"

#include "core/FileException.h"

#include <sys/stat.h>

#include <cerrno>

bool FileExists(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return false;
    CFileException::ThrowOsError(error, path);
}
