#pragma once

#include <string_view>

// The texts that the desktop programs show of their own, with the string
// numbers under which the classic resource table knew them. The texts of the
// files and the operations are the core's (core/Messages.h).
namespace DesktopMessages {

inline constexpr std::string_view kFailedToLaunchHelp = "Failed to launch help."; // 61703
inline constexpr std::string_view kInternalError = "Internal application error."; // 61704
inline constexpr std::string_view kCommandFailed = "Command failed.";             // 61705

// The box at start after a batch was cut short; the files follow, one a line.
inline constexpr std::string_view kInterruptedBatches =
    "A batch was interrupted last time (the program or the computer stopped in its middle). "
    "Its files have been looked at and put right:";

} // namespace DesktopMessages
