// Reading a key's line on Windows: the C runtime's _read on a descriptor
// (a key file opened with _wopen, or standard input when it is no console).

#include "cli/KeySources.h"

#include <io.h>

#include <array>
#include <cerrno>

std::optional<KeyText> ReadKeyLine(int fd, const std::function<bool()>& waitForInput)
{
    KeyLine line;
    std::array<char, 4096> buffer{};
    for (;;) {
        if (waitForInput && !waitForInput()) {
            errno = EINTR;
            return std::nullopt;
        }
        const int got = ::_read(fd, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0 || line.Take(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return line.Text();
    }
}
