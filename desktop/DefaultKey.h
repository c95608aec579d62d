#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The key the main dialog's field holds at opening: the setting DefaultKey
// of the user's INI file (Tarnwell/Quorvel.ini in the configuration folder
// of the desktop: $XDG_CONFIG_HOME on Linux, %APPDATA% on Windows), or
// "brisonet" when there is none. The program never writes the file.
inline constexpr std::string_view kFallbackDefaultKey = "brisonet";

// The value as the user wrote it: the rest of the line "DefaultKey=..."
// (blanks before the name allowed) in section [General] or before any
// section, up to the first control
// character (so a CR of a CRLF line end, a tab or a zero byte ends it), with
// one pair of surrounding double quotes removed. Nothing else is read into
// it: ";", ",", "\" and spaces are characters of the key. The last such line
// counts. A UTF-8 byte order mark at the start is skipped. The value is the
// file's bytes (UTF-8 by convention); nothing when the text has no such line.
std::optional<std::string> FindDefaultKey(std::string_view iniText);

// FindDefaultKey on the file's content; "brisonet" when the file cannot be
// read or has no DefaultKey line.
std::string ReadDefaultKeyFile(const std::filesystem::path& iniFile);
