#include "desktop/win/Settings.h"

#include "desktop/DefaultKey.h"
#include "desktop/win/Text.h"

#include <windows.h>

std::filesystem::path DefaultKeyFile()
{
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (length == 0)
        return {};
    std::wstring folder(length, L'\0');
    folder.resize(GetEnvironmentVariableW(L"APPDATA", folder.data(), length));
    if (folder.empty())
        return {};
    return std::filesystem::path(folder) / L"Tarnwell" / L"Quorvel.ini";
}

std::wstring ReadDefaultKey()
{
    // The file is UTF-8 (with or without a byte order mark).
    return WideFromUtf8(ReadDefaultKeyFile(DefaultKeyFile()));
}
