#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The key the main dialog's field holds at opening: the setting DefaultKey
// (desktop/DefaultKey.h) of the user's INI file (DefaultKeyFileIn) under %APPDATA%,
// "brisonet" when it is absent, empty when its DefaultKey cannot be used.
// Never written.
std::wstring ReadDefaultKey();

// Where that file is (DefaultKeyFileIn); empty when APPDATA is not set.
std::filesystem::path DefaultKeyFile();

// Text in the system's ANSI code page in UTF-8; nothing when a byte is not
// a character of that code page.
std::optional<std::string> AnsiTextAsUtf8(std::string_view bytes);
