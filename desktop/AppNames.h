#pragma once

#include <string>
#include <string_view>

// The names a desktop program takes from its executable's full path.
struct AppNames {
    std::string folder;  // the path up to and with its last folder separator; empty when it has none
    std::string exeName; // file name without folder and extension: the caption of every box
};

// The characters that end a folder in a path: on Linux only "/" ("\" and
// ":" are ordinary characters of a file name there); on Windows "\", "/"
// and the ":" of a drive. A ":" in separators ends a folder only as a
// drive's: right after a letter that begins the path ("D:clip.mp4"); any
// other ":" belongs to the name, as that of a stream ("ads.bin:stream").
inline constexpr std::string_view kPosixFolderSeparators = "/";
inline constexpr std::string_view kWindowsFolderSeparators = "\\/:";

// Where the name of path starts: after its last separator, or 0.
std::size_t NameStart(std::string_view path, std::string_view separators);

// The file name is everything after the path's last separator; its extension
// everything from its last "." (a name whose only "." leads it, as in a
// hidden file, has none). The path's text passes through byte for byte, so
// any encoding in which the separators and "." are single bytes (UTF-8, the
// locale's) serves.
AppNames DeriveAppNames(std::string_view executablePath, std::string_view separators);
