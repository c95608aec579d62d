#pragma once

#include <string_view>

// The texts that the desktop programs show of their own, with the string
// numbers under which the classic resource table knew them. The texts of the
// files and the operations are the core's (core/Messages.h).
namespace DesktopMessages {

inline constexpr std::string_view kFailedToLaunchHelp = "Failed to launch help."; // 61703
inline constexpr std::string_view kInternalError = "Internal application error."; // 61704
inline constexpr std::string_view kCommandFailed = "Command failed.";             // 61705

// Encrypt or Decrypt pressed while the videos of a folder handed are still
// being counted (desktop/FolderBatch.h).
inline constexpr std::string_view kStillCounting =
    "The videos in the folder are still being counted. Press the button again once the line under the key "
    "shows how many there are.";

} // namespace DesktopMessages
