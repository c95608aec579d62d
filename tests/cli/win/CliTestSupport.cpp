// Running the built quorvel-cli.exe on Windows (under wine in CI), with
// standard input and output redirected, never a console.

#include "CliTestSupport.h"
#include "RawOutput.h"
#include "WinProcesses.h"

#include "core/Utf16.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

// Starts the program as a child process and hands its exit code, and mostly its output too, back
// to the tests. RunBuiltCliRaw prepares standard input, lends Run two files for the outputs and
// reads them once Run is back; RunBuiltCli calls it and only changes the line ends. The
// closed-pipe variant goes to Run directly and returns just the exit code. A pipe or process that
// cannot be created throws, while a child that outlasts the wait gives -1.
const char* const kFolderAsKeyFileReason = "Permission denied";

namespace {

// An inheritable handle, closed when the object goes.
class Handle
{
public:
    Handle() = default;
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return m_handle; }
    // For calls that fill in a handle. What was held before is overwritten without being closed,
    // so use it on an empty Handle.
    HANDLE* Out() { return &m_handle; }
    void Close()
    {
        // CreateFileW reports failure as INVALID_HANDLE_VALUE, while an unfilled Handle is null;
        // neither may be closed.
        if (m_handle && m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
        // Cleared so that the destructor does not close the same handle again after an explicit
        // Close.
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

// TRUE makes each handle created with this inheritable; without it the child could not use them as
// its standard handles.
SECURITY_ATTRIBUTES g_inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

HANDLE CreateOutputFile(const std::string& path)
{
    return ::CreateFileW(Widen(path).value().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &g_inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string UnixLineEnds(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a '\r' only right before '\n': "a\r\nb" becomes "a\nb", a lone '\r' stays, and
        // "\r\r\n" becomes "\r\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// Runs the program with the three handles; its exit code.
int Run(const std::vector<std::string>& args, const std::filesystem::path& cwd, HANDLE in, HANDLE out,
        HANDLE err)
{
    // Windows passes one command line, not a list, so each argument is quoted on its own before
    // joining. With no separate program name given to CreateProcessW, the first item also says
    // what to run.
    std::wstring line = QuotedArgument(BesideThisProgram(QUORVEL_CLI_RELATIVE_PATH));
    for (const std::string& arg : args)
        line += L" " + QuotedArgument(Widen(arg).value());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring folder = Widen(cwd.string()).value();
    // The buffer must be writable, hence data(). The TRUE lets the child inherit the handles that
    // STARTF_USESTDHANDLES names.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          folder.c_str(), &startup, &process))
        throw std::runtime_error("CreateProcessW failed: " + std::to_string(::GetLastError()));
    DWORD code = 0;
    // The exit code is asked for only after the wait succeeds, since a running process would
    // report STILL_ACTIVE. After 60 seconds the child is ended and the result is -1, not the 255
    // given to it.
    const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0
        && ::GetExitCodeProcess(process.hProcess, &code);
    if (!ended)
        ::TerminateProcess(process.hProcess, 255);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return ended ? static_cast<int>(code) : -1;
}

} // namespace

Outcome RunBuiltCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::optional<std::string>& stdinData,
                    const std::function<void()>& /*beforeExec: no child to run it in here*/)
{
    Outcome outcome = RunBuiltCliRaw(args, cwd, stdinData);
    outcome.out = UnixLineEnds(outcome.out);
    outcome.err = UnixLineEnds(outcome.err);
    return outcome;
}

Outcome RunBuiltCliRaw(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::optional<std::string>& stdinData)
{
    // The outputs go to files, so that a test never waits on a full pipe.
    TempDir outputs;
    const std::string outPath = outputs / "out";
    const std::string errPath = outputs / "err";
    Outcome outcome;
    {
        // This block closes the parent's handles before the output files are read and before their
        // folder goes.
        Handle in;
        if (stdinData) {
            // A pipe that holds the data, as "-" usually is.
            Handle writeEnd;
            // Nobody reads yet when the data is written, so the pipe is asked to hold all of it
            // with 4096 bytes to spare.
            if (!::CreatePipe(in.Out(), writeEnd.Out(), &g_inherit,
                              static_cast<DWORD>(stdinData->size() + 4096)))
                throw std::runtime_error("CreatePipe failed");
            ::SetHandleInformation(writeEnd.Get(), HANDLE_FLAG_INHERIT, 0);
            // The write end is kept from the child and closed at the end of this branch, so the
            // child meets the end of input after the data instead of waiting for more.
            DWORD written = 0;
            ::WriteFile(writeEnd.Get(), stdinData->data(), static_cast<DWORD>(stdinData->size()), &written,
                        nullptr);
        } else {
            *in.Out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &g_inherit,
                                      OPEN_EXISTING, 0, nullptr);
        }
        const Handle out(CreateOutputFile(outPath));
        const Handle err(CreateOutputFile(errPath));
        outcome.status = Run(args, cwd, in.Get(), out.Get(), err.Get());
    }
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
}

// The read end is closed before the child starts, so no copy of it is inherited and writes to
// standard output find a pipe without a reader.
int RunBuiltCliIntoClosedPipe(const std::vector<std::string>& args, const std::filesystem::path& cwd)
{
    Handle readEnd;
    Handle writeEnd;
    if (!::CreatePipe(readEnd.Out(), writeEnd.Out(), &g_inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    readEnd.Close(); // nobody reads what it prints
    const Handle in(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &g_inherit,
                                  OPEN_EXISTING, 0, nullptr));
    const Handle err(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &g_inherit,
                                   OPEN_EXISTING, 0, nullptr));
    return Run(args, cwd, in.Get(), writeEnd.Get(), err.Get());
}
