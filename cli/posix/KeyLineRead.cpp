// Reading a key's line on POSIX systems: read(2) on a descriptor.

#include "cli/KeySources.h"

#include <unistd.h>

long ReadFromDescriptor(int fd, char* buffer, std::size_t size)
{
    return static_cast<long>(::read(fd, buffer, size));
}
