#pragma once

#include "cli/KeyText.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// The console with echo switched off for as long as the object lives. Its
// input mode is restored when the object goes, and also when Ctrl+C,
// Ctrl+Break or closing the console window ends the program meanwhile.
// Only one may exist at a time.
class ConsolePrompt
{
public:
    ConsolePrompt() = default;
    ~ConsolePrompt();
    ConsolePrompt(const ConsolePrompt&) = delete;
    ConsolePrompt& operator=(const ConsolePrompt&) = delete;

    // Opens the console (CONIN$ and CONOUT$), whatever standard input and
    // output are, and switches its echo off. On failure returns why.
    std::optional<std::string> Open();
    // Switches echo off on input, a console input handle that stays the
    // caller's (standard input); what is shown goes to the console.
    std::optional<std::string> Adopt(HANDLE input);

    // Shows prompt (if any) and reads one line without echo: the key's
    // bytes in the system's ANSI code page, as the desktop program takes
    // its key. On failure returns nothing and sets error to why.
    std::optional<KeyText> Ask(std::string_view prompt, std::string& error);

private:
    void Restore();
    void Show(std::wstring_view text);

    HANDLE m_input = INVALID_HANDLE_VALUE;
    HANDLE m_output = INVALID_HANDLE_VALUE;
    bool m_ownsInput = false;
    bool m_echoOff = false;
    DWORD m_savedMode = 0;
};
