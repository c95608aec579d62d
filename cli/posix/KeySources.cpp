// Where the key comes from on POSIX systems: a key file, standard input, or
// the controlling terminal.

#include "cli/KeySources.h"

#include "cli/posix/TerminalPrompt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

class TerminalKeyPrompt : public KeyPrompt
{
public:
    std::optional<std::string> Open() { return m_terminal.Open(); }

    KeyRead Ask(std::string_view prompt) override
    {
        if (std::optional<KeyText> key = m_terminal.Ask(prompt))
            return *key;
        return std::string("cannot read the key from the terminal: ") + std::strerror(errno);
    }

private:
    TerminalPrompt m_terminal;
};

// One line from fd, a terminal, without echo and without a prompt; errno
// says why when there is none.
std::optional<KeyText> ReadAtTerminal(int fd)
{
    std::optional<KeyText> key;
    int error = 0;
    {
        TerminalPrompt terminal;
        terminal.Adopt(fd); // should echo stay on, reading still works
        key = terminal.Ask("");
        error = errno;
    }
    errno = error;
    return key;
}

} // namespace

bool StandardInputIsTerminal()
{
    return isatty(STDIN_FILENO);
}

KeyRead ReadKeyFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    std::optional<KeyText> key;
    if (fd >= 0) {
        // -k /dev/tty, or /dev/stdin at a terminal: read as the prompt
        // reads, without echo.
        key = isatty(fd) ? ReadAtTerminal(fd) : ReadKeyLine(fd);
        const int error = errno;
        close(fd);
        errno = error;
    }
    if (key)
        return *key;
    return std::string(std::strerror(errno));
}

KeyRead ReadStandardInput()
{
    std::optional<KeyText> key;
    if (!isatty(STDIN_FILENO))
        key = ReadKeyLine(STDIN_FILENO);
    else
        key = ReadAtTerminal(STDIN_FILENO);
    if (key)
        return *key;
    return std::string(std::strerror(errno));
}

std::variant<std::unique_ptr<KeyPrompt>, std::string> OpenKeyPrompt()
{
    auto prompt = std::make_unique<TerminalKeyPrompt>();
    if (std::optional<std::string> problem = prompt->Open())
        return *problem;
    return std::unique_ptr<KeyPrompt>(std::move(prompt));
}
