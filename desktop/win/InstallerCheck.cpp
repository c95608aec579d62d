// The installer's own check, a custom action of Quorvel-<version>-win64.msi
// (res/Quorvel.wxs) in the DLL QuorvelInstallerCheck.dll: before anything is
// installed, replaced or removed, it looks for a running Quorvel.exe or
// quorvel-cli.exe of the folder being installed into. Windows cannot
// replace a program that runs: Windows Installer would put the new file
// aside for the next start of Windows and leave the old program running
// until then. Instead the user is told, and asked to close it and retry;
// cancelled, or without a window to ask in (msiexec /qn), the installation
// ends before it changed anything.
#include "desktop/DesktopMessages.h"

#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <tlhelp32.h>

#include <string>

namespace {

// The question with the program's name in place of "%1"; the text is ASCII.
std::wstring ProgramRunningText(const std::wstring& program)
{
    std::wstring text;
    const std::string_view question = DesktopMessages::kProgramRunning;
    for (std::size_t i = 0; i < question.size(); ++i) {
        if (question.compare(i, 2, "%1") == 0) {
            text += program;
            ++i;
        } else {
            text += static_cast<wchar_t>(question[i]);
        }
    }
    return text;
}

std::wstring Property(MSIHANDLE install, const wchar_t* name)
{
    DWORD length = 0;
    wchar_t none[1] = L"";
    if (MsiGetPropertyW(install, name, none, &length) != ERROR_MORE_DATA)
        return {};
    std::wstring value(length + 1, L'\0');
    length = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, value.data(), &length) != ERROR_SUCCESS)
        return {};
    value.resize(length);
    return value;
}

// The full path of a process's program, or nothing.
std::wstring ProgramOf(DWORD processId)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    const BOOL got = QueryFullProcessImageNameW(process, 0, path.data(), &length);
    CloseHandle(process);
    if (!got)
        return {};
    path.resize(length);
    return path;
}

// The long form of a path, so that two spellings of one folder compare equal.
std::wstring LongPath(const std::wstring& path)
{
    std::wstring longer(32768, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
    if (length == 0 || length >= longer.size())
        return path;
    longer.resize(length);
    return longer;
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE)
        == CSTR_EQUAL;
}

// Whether program (a full path) runs in a process the user may look at.
bool Runs(const std::wstring& program)
{
    const std::wstring name = program.substr(program.find_last_of(L'\\') + 1);
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring wanted = LongPath(program);
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        if (CompareStringOrdinal(entry.szExeFile, -1, name.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        const std::wstring running = ProgramOf(entry.th32ProcessID);
        found = !running.empty() && SamePath(LongPath(running), wanted);
    }
    CloseHandle(snapshot);
    return found;
}

// Shows text to the user (and writes it to the installer's log): the button
// pressed, or 0 when there is no window to ask in.
int Ask(MSIHANDLE install, const std::wstring& text, UINT buttons)
{
    const MSIHANDLE record = MsiCreateRecord(0);
    if (!record)
        return 0;
    MsiRecordSetStringW(record, 0, text.c_str());
    const int answer =
        MsiProcessMessage(install,
                          static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | buttons | MB_ICONWARNING),
                          record);
    MsiCloseHandle(record);
    return answer;
}

} // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckQuorvelNotRunning(MSIHANDLE install)
{
    std::wstring folder = Property(install, L"INSTALLDIR");
    if (folder.empty())
        return ERROR_SUCCESS;
    if (folder.back() != L'\\')
        folder += L'\\';
    for (const wchar_t* name : {L"Quorvel.exe", L"quorvel-cli.exe"}) {
        const std::wstring program = folder + name;
        while (Runs(program)) {
            const int answer = Ask(install, ProgramRunningText(program), MB_RETRYCANCEL);
            if (answer == IDRETRY)
                continue;
            // Cancel, or no one to ask: the installation ends untouched.
            return answer == IDCANCEL ? ERROR_INSTALL_USEREXIT : ERROR_INSTALL_FAILURE;
        }
    }
    return ERROR_SUCCESS;
}
