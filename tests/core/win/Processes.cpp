/*
 * Starts the test helper program with pipes on its standard input and output, so that a test can
 * read what it says and signal it to end by closing its input. The constructor starts it, ReadLine
 * listens, and Finish closes the input and waits; the destructor calls Finish too, so a test that
 * leaves early still waits for its helper.
 */
#include "Processes.h"
#include "WinProcesses.h"

#include "core/Utf16.h"

#include <gtest/gtest.h>

namespace {

// An argument that is not UTF-8 becomes "?", so the helper still gets as many arguments as were
// given.
std::wstring CommandLine(const std::vector<std::string>& args)
{
    std::wstring line = QuotedArgument(BesideThisProgram(L"quorvel-test-helper.exe"));
    for (const std::string& arg : args)
        line += L" " + QuotedArgument(Widen(arg).value_or(L"?"));
    return line;
}

} // namespace

HelperProcess::HelperProcess(const std::vector<std::string>& args)
{
    // All pipe ends start out inheritable; the test's own are taken back below, since a child
    // holding the write end of its own input would never see that input end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &m_input, &inherit, 0)
        || !::CreatePipe(&m_output, &childOutput, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: " << ::GetLastError();
        return;
    }
    ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring line = CommandLine(args);
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &m_process))
        ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
}

HelperProcess::~HelperProcess()
{
    Finish();
    if (m_output)
        ::CloseHandle(m_output);
}

// Reads byte by byte, so that what follows the line stays in the pipe. When the output ends, it
// gives what came so far, perhaps nothing.
std::string HelperProcess::ReadLine()
{
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (m_output && ::ReadFile(m_output, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Gives -1 for no process, a wait over 60 seconds or an unreadable exit code. A second call finds
// the process cleared and gives -1 too.
int HelperProcess::Finish()
{
    if (m_input) {
        ::CloseHandle(m_input);
        m_input = nullptr;
    }
    if (!m_process.hProcess)
        return -1;
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(m_process.hProcess, 60000) == WAIT_OBJECT_0
        && ::GetExitCodeProcess(m_process.hProcess, &code);
    ::CloseHandle(m_process.hProcess);
    ::CloseHandle(m_process.hThread);
    m_process = {};
    return ended ? static_cast<int>(code) : -1;
}

int RunHelper(const std::vector<std::string>& args)
{
    HelperProcess helper(args);
    return helper.Finish();
}

// ReadLine blocks, so the constructor returns only once the helper has said its first line or
// closed its output.
PlayerHoldingFile::PlayerHoldingFile(const std::string& path)
    : m_helper({"hold", path})
    , m_said(m_helper.ReadLine())
{
}
