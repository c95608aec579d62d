#pragma once

#include <QStringView>

// The texts that the desktop framework itself shows, with the string numbers
// under which the classic resource table knew them. The texts of the files
// and the operations are the core's (core/Messages.h).
namespace DesktopMessages {

inline constexpr QStringView kFailedToLaunchHelp = u"Failed to launch help."; // 61703
inline constexpr QStringView kInternalError = u"Internal application error."; // 61704
inline constexpr QStringView kCommandFailed = u"Command failed.";             // 61705

} // namespace DesktopMessages
