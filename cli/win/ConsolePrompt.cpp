/*
 * Asks for a key at the console with echo off, and puts the console's mode back afterwards. Open
 * gets a handle of its own to CONIN$ and passes it to Adopt, which saves the mode, installs the
 * control handler and switches echo off. Ask can then read lines, and the destructor undoes the
 * change through Restore. The handler is given nothing but the event, so Adopt copies the handles
 * and the saved mode to file-wide variables, which have room for one console.
 */
#include "cli/win/ConsolePrompt.h"

#include "core/AnsiKey.h"
#include "core/Utf16.h"

#include <array>

namespace {

// What the control handler needs, set before the handler is installed.
HANDLE g_input = INVALID_HANDLE_VALUE;
HANDLE g_output = INVALID_HANDLE_VALUE;
DWORD g_savedMode = 0;

// Runs on a thread that the system starts, possibly while Ask still waits for a line, so it works
// from the globals and not from the object.
BOOL WINAPI RestoreConsoleAndGoOn(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        ::SetConsoleMode(g_input, g_savedMode);
        DWORD written = 0;
        ::WriteConsoleW(g_output, L"\r\n", 2, &written, nullptr);
    }
    // The next handler, in the end the system's, ends the program as usual.
    return FALSE;
}

std::string WindowsError(const char* what)
{
    return std::string(what) + " (Windows error " + std::to_string(::GetLastError()) + ")";
}

} // namespace

ConsolePrompt::~ConsolePrompt()
{
    // Comes before the handles are closed, as it still needs m_input; a handle given to Adopt
    // stays open for its owner.
    Restore();
    if (m_ownsInput)
        ::CloseHandle(m_input);
    if (m_output != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_output);
}

std::optional<std::string> ConsolePrompt::Open()
{
    const HANDLE input =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return WindowsError("cannot open the console to ask for the key");
    m_ownsInput = true;
    return Adopt(input);
}

std::optional<std::string> ConsolePrompt::Adopt(HANDLE input)
{
    m_input = input;
    // A failure here is let pass: Show then writes nothing, and a key can still be read.
    m_output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (!::GetConsoleMode(m_input, &m_savedMode))
        return WindowsError("cannot use the console to ask for the key");

    g_input = m_input;
    g_output = m_output;
    g_savedMode = m_savedMode;
    ::SetConsoleCtrlHandler(RestoreConsoleAndGoOn, TRUE);
    // Set before the mode is changed, so that Restore also removes the handler when that change
    // fails.
    m_echoOff = true;

    // Line input stays on (so does Ctrl+C); only the echo goes.
    const DWORD quiet =
        (m_savedMode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~DWORD{ENABLE_ECHO_INPUT};
    if (!::SetConsoleMode(m_input, quiet)) {
        // Worded first, since the system calls in Restore can replace the last error.
        const std::string why = WindowsError("cannot switch echo off on the console");
        Restore();
        return why;
    }
    return std::nullopt;
}

std::optional<KeyText> ConsolePrompt::Ask(std::string_view prompt, std::string& error)
{
    if (const std::optional<std::wstring> wide = Widen(prompt))
        Show(*wide);

    // Up to the end of the line; what follows it stays for the next question.
    std::wstring line;
    std::array<wchar_t, 256> buffer{};
    bool ended = false;
    // A line longer than the buffer takes several reads: 300 characters with CR LF come as 256 and
    // 46. An end of input is no error; what came before it is the line.
    while (!ended) {
        DWORD got = 0;
        if (!::ReadConsoleW(m_input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            error = WindowsError("cannot read the key from the console");
            Show(L"\r\n");
            return std::nullopt;
        }
        if (got == 0)
            break; // the input ended
        for (DWORD i = 0; i < got && !ended; ++i) {
            if (buffer[i] == L'\n')
                ended = true;
            else
                line += buffer[i];
        }
    }
    if (!line.empty() && line.back() == L'\r')
        line.pop_back();
    // Echo is off, so the user's Enter did not move to the next line.
    Show(L"\r\n");

    const std::optional<std::string> bytes = AnsiKeyBytes(line);
    if (!bytes) {
        error = "the key holds a character that the system's code page cannot hold";
        return std::nullopt;
    }
    KeyText key;
    for (const char byte : *bytes)
        key.Append(byte);
    return key;
}

void ConsolePrompt::Show(std::wstring_view text)
{
    if (m_output == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD written = 0;
    ::WriteConsoleW(m_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ConsolePrompt::Restore()
{
    if (!m_echoOff)
        return;
    ::SetConsoleMode(m_input, m_savedMode);
    ::SetConsoleCtrlHandler(RestoreConsoleAndGoOn, FALSE);
    m_echoOff = false;
}
