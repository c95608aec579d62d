#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The key the main dialog's field holds at opening: the setting DefaultKey
// of the user's INI file (Tarnwell/Quorvel.ini in the configuration folder
// of the desktop: $XDG_CONFIG_HOME on Linux, %APPDATA% on Windows), or
// "brisonet" when there is no such file or no such setting. The program
// never writes the file.
inline constexpr std::string_view kFallbackDefaultKey = "brisonet";

// Where that file is below the desktop's configuration folder: in the
// folder Tarnwell, named Quorvel.ini; empty when there is no such folder
// (empty), never a place relative to the working folder.
std::filesystem::path DefaultKeyFileIn(const std::filesystem::path& configFolder);

// The file's text in UTF-8, read as Windows reads INI files: UTF-16 (little
// or big endian) after its byte order mark, UTF-8 after its byte order mark
// or without one when all of it is UTF-8, else in the system's ANSI code
// page through decodeAnsi (which gives the UTF-8 form, or nothing when the
// bytes are not text of that code page). Without a decodeAnsi (on Linux)
// such bytes stay as they are, and a value holding them is not UTF-8, so
// cannot be used. Nothing when the text cannot be decoded at all.
using AnsiDecoder = std::function<std::optional<std::string>(std::string_view bytes)>;
std::optional<std::string> IniTextAsUtf8(std::string_view fileBytes, const AnsiDecoder& decodeAnsi);

// The value of the setting as Windows' INI reading gives it: the first line
// "DefaultKey=..." of section [General] (or before any section), section
// and name in any case; blanks (spaces, tabs) around the name, around "="
// and at both ends of the value are no part of it, one pair of quotes ("..."
// or '...') around the value is removed and keeps the blanks inside it.
// The value ends at a zero character; nothing else ends it: ";", ",", "\"
// are characters of the key. Lines end in "\n", "\r\n" or "\r". Nothing when
// the text has no such line.
std::optional<std::string> FindDefaultKey(std::string_view iniText);

// What the key field starts with, in UTF-8, for the INI file iniFile:
// - "brisonet" when there is no file or it has no DefaultKey;
// - the value when the program can use it as a key: UTF-8 whose bytes in
//   the key's encoding (keyBytes: the bytes, or nothing when the encoding
//   lacks a character of it) are exactly 8;
// - an empty field otherwise, never the public built-in key: a value of
//   another length or with a character the key's encoding lacks, a file
//   that is not a regular file, cannot be read or decoded, or is larger
//   than kMaxIniFileSize.
inline constexpr std::uintmax_t kMaxIniFileSize = 1024 * 1024;
struct KeyEncoding {
    AnsiDecoder decodeAnsi;
    std::function<std::optional<std::string>(const std::string& utf8)> keyBytes;
};
std::string ReadDefaultKeyFile(const std::filesystem::path& iniFile, const KeyEncoding& encoding);
