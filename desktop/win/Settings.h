#pragma once

#include <filesystem>
#include <string>

// The key the main dialog's field holds at opening: the setting DefaultKey
// (desktop/DefaultKey.h) of the user's INI file %APPDATA%\Tarnwell\Quorvel.ini,
// "brisonet" when it is absent. Never written.
std::wstring ReadDefaultKey();

// Where that file is; empty when APPDATA is not set.
std::filesystem::path DefaultKeyFile();
