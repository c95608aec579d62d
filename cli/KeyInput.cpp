#include "cli/KeyInput.h"

#include "cli/KeyText.h"
#include "cli/TerminalPrompt.h"
#include "cli/Usage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace cli {

namespace {

// Reads the first line of standard input, without echo when it is a
// terminal.
std::optional<KeyText> ReadStandardInput()
{
    if (!isatty(STDIN_FILENO))
        return ReadKeyLine(STDIN_FILENO);
    TerminalPrompt terminal;
    terminal.Adopt(STDIN_FILENO); // should echo stay on, reading still works
    return terminal.Ask("");
}

std::variant<KeyText, UsageError> ReadKeySource(const std::string& keyFile)
{
    if (keyFile == "-") {
        if (std::optional<KeyText> key = ReadStandardInput())
            return *key;
        return UsageError{std::string("cannot read the key from standard input: ") + std::strerror(errno),
                          false};
    }

    const int fd = open(keyFile.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    std::optional<KeyText> key;
    if (fd >= 0) {
        key = ReadKeyLine(fd);
        const int error = errno;
        close(fd);
        errno = error;
    }
    if (key)
        return *key;
    return UsageError{"cannot read key file " + Quoted(keyFile) + ": " + std::strerror(errno), false};
}

std::variant<KeyText, UsageError> AskAtTerminal(Command command)
{
    TerminalPrompt terminal;
    if (std::optional<std::string> problem = terminal.Open())
        return UsageError{*problem, false};

    std::optional<KeyText> key = terminal.Ask("Key: ");
    if (!key)
        return UsageError{std::string("cannot read the key from the terminal: ") + std::strerror(errno),
                          false};
    if (command != Command::encrypt)
        return *key;
    // A key that cannot be used is refused before it is typed a second time.
    if (std::optional<std::string> problem = KeyProblem(command, *key))
        return UsageError{*problem, false};

    std::optional<KeyText> repeated = terminal.Ask("Repeat key: ");
    if (!repeated)
        return UsageError{std::string("cannot read the key from the terminal: ") + std::strerror(errno),
                          false};
    if (!(*repeated == *key))
        return UsageError{"the keys do not match", false};
    return *key;
}

} // namespace

std::variant<std::string, UsageError> ObtainKey(const RunRequest& request)
{
    std::variant<KeyText, UsageError> source;
    if (request.keyFile) {
        source = ReadKeySource(*request.keyFile);
    } else if (isatty(STDIN_FILENO)) {
        source = AskAtTerminal(request.command);
    } else {
        return UsageError{"no key: give it with --key-file FILE (\"-\" reads standard input), "
                          "or run at a terminal to be asked for it"};
    }

    if (const UsageError* error = std::get_if<UsageError>(&source))
        return *error;
    const KeyText& key = std::get<KeyText>(source);
    if (std::optional<std::string> problem = KeyProblem(request.command, key))
        return UsageError{*problem, false};
    return key.head;
}

} // namespace cli
