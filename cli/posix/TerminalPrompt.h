#pragma once

#include "cli/KeyText.h"

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

// A terminal with echo switched off for as long as the object lives. The terminal's settings are restored
// when the object goes, and also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program meanwhile: the
// handler restores them and raises the signal again. Job control is handled the way careful password
// prompts do: SIGTSTP, SIGTTIN and SIGTTOU restore the terminal and stop the program; when it continues
// (SIGCONT), echo goes off again and the question is asked again. Whenever the terminal is given back,
// what was typed and not yet read is thrown away, so that no part of a key reaches the shell; and the
// terminal is touched only while the program is in the foreground. Signals the parent set to be
// ignored stay ignored. Only one may exist at a time.
class TerminalPrompt
{
public:
    TerminalPrompt() = default;
    ~TerminalPrompt();
    TerminalPrompt(const TerminalPrompt&) = delete;
    TerminalPrompt& operator=(const TerminalPrompt&) = delete;

    // Opens the controlling terminal (/dev/tty) and switches its echo off.
    // On failure returns why.
    std::optional<std::string> Open();
    // Switches echo off on fd, an open terminal that stays the caller's.
    std::optional<std::string> Adopt(int fd);

    // Shows prompt (if any) and reads one line without echo; shows it again after a stop and continue.
    // Sets errno and returns nothing when reading fails.
    std::optional<KeyText> Ask(std::string_view prompt);

private:
    void Restore();

    int m_fd = -1;
    bool m_ownsFd = false;
    bool m_echoOff = false;
    termios m_saved{};
};
