// Reading a key's line from a descriptor, with each system's own read
// (ReadFromDescriptor).

#include "cli/KeySources.h"

#include <array>
#include <cerrno>

std::optional<KeyText> ReadKeyLine(int fd, const std::function<bool()>& waitForInput)
{
    KeyLine line;
    std::array<char, 4096> buffer{};
    // Read in canonical mode, a terminal gives one line a read; a file or a
    // pipe may give more, and what follows the line is simply not used.
    for (;;) {
        if (waitForInput && !waitForInput()) {
            errno = EINTR;
            return std::nullopt;
        }
        const long got = ReadFromDescriptor(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0 || line.Take(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return line.Text();
    }
}
