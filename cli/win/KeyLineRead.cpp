// Reading a key's line on Windows: the C runtime's _read on a descriptor
// (a key file opened with _wopen, or standard input when it is no console).

#include "cli/KeySources.h"

#include <io.h>

#include <algorithm>
#include <climits>

long ReadFromDescriptor(int fd, char* buffer, std::size_t size)
{
    return ::_read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}
