// The test programs' own state folder on Windows: %LOCALAPPDATA% pointed at
// a fresh folder.

#include "PrivateState.h"

#include <windows.h>

#include <stdlib.h>

#include <string>

// Returns an empty path on failure, leaving LOCALAPPDATA as it was.
std::filesystem::path MakePrivateStateFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        return {};
    const std::wstring path = std::wstring(temp) + L"quorvel-state-"
        + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64());
    if (!::CreateDirectoryW(path.c_str(), nullptr))
        return {};
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", path.c_str());
    // The C run-time keeps its own copy of the environment, which SetEnvironmentVariableW does not
    // change, so the variable is set here too.
    _wputenv_s(L"LOCALAPPDATA", path.c_str());
    return path;
}

bool OwnsPrivateStateFolder()
{
    return true;
}
