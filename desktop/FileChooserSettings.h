#pragma once

#include <string_view>

// The open-file chooser behind Encrypt and Decrypt, as both desktop programs
// set it up: several existing files, the one filter named kFilterName that
// lets every file through (videos come in too many formats to list), the
// name box holding kFirstName at first, and kDefaultExtension for a typed
// name without one. Nothing of the chooser's state is saved.
namespace FileChooserSettings {

// The title: the system's own chooser on Windows has it already; a desktop's
// chooser on Linux leaves its title bar empty unless told.
inline constexpr std::string_view kTitle = "Open";
inline constexpr std::string_view kFilterName = "Video Files";
inline constexpr std::string_view kFirstName = "*.*";
inline constexpr std::string_view kDefaultExtension = "Media";

} // namespace FileChooserSettings
