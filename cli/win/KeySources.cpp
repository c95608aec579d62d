// Where the key comes from on Windows: a key file read as bytes, standard
// input, or the console.

#include "cli/KeySources.h"

#include "cli/win/ConsolePrompt.h"

#include "core/Utf16.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

namespace {

HANDLE StandardInput()
{
    return ::GetStdHandle(STD_INPUT_HANDLE);
}

// Fits ConsolePrompt to the KeyPrompt interface: its optional key and separate error text become
// one KeyRead that holds either. Echo stays off between questions, until the object is destroyed.
class ConsoleKeyPrompt : public KeyPrompt
{
public:
    std::optional<std::string> Open() { return m_console.Open(); }

    KeyRead Ask(std::string_view prompt) override
    {
        std::string error;
        if (std::optional<KeyText> key = m_console.Ask(prompt, error))
            return *key;
        return error;
    }

private:
    ConsolePrompt m_console;
};

} // namespace

bool StandardInputIsTerminal()
{
    DWORD mode = 0;
    // The call succeeds only for a console handle, so a file or a pipe gives false.
    return ::GetConsoleMode(StandardInput(), &mode) != 0;
}

KeyRead ReadKeyFile(const std::string& path)
{
    const std::optional<std::wstring> wide = Widen(path);
    if (!wide)
        return std::string(std::strerror(EINVAL));
    // Binary mode keeps the key's bytes as they are; text mode would turn CR LF into LF and end at
    // Ctrl+Z.
    const int fd = ::_wopen(wide->c_str(), _O_RDONLY | _O_BINARY);
    std::optional<KeyText> key;
    if (fd >= 0) {
        key = ReadKeyLine(fd);
        // Closing may change errno, and the message below needs the value that ReadKeyLine left.
        const int error = errno;
        ::_close(fd);
        errno = error;
    }
    if (key)
        return *key;
    return std::string(std::strerror(errno));
}

KeyRead ReadStandardInput()
{
    if (!StandardInputIsTerminal()) {
        if (std::optional<KeyText> key = ReadKeyLine(0))
            return *key;
        return std::string(std::strerror(errno));
    }
    // Leaves the standard handle open, and restores its mode when this function returns.
    ConsolePrompt console;
    console.Adopt(StandardInput()); // should echo stay on, reading still works
    std::string error;
    if (std::optional<KeyText> key = console.Ask("", error))
        return *key;
    return error;
}

std::variant<std::unique_ptr<KeyPrompt>, std::string> OpenKeyPrompt()
{
    auto prompt = std::make_unique<ConsoleKeyPrompt>();
    // On failure the prompt is destroyed on return, and only the reason goes to the caller.
    if (std::optional<std::string> problem = prompt->Open())
        return *problem;
    return std::unique_ptr<KeyPrompt>(std::move(prompt));
}
