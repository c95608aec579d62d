#pragma once

#include <optional>
#include <string>
#include <string_view>

// The form in which the file layer opens a file, from its full path (as
// GetFullPathNameW gives it): the long-path form "\\?\C:\..." or
// "\\?\UNC\server\share\...", which has no 260-character limit and takes
// the name literally. Nothing when the path names a device rather than a
// file on a drive or a share: "\\.\..." (CON, NUL, COM1 and the like come
// out of GetFullPathNameW in this form), "\\?\GLOBALROOT\...", a bare
// "\\?\C:" volume, and anything else that is no drive or share path.
std::optional<std::wstring> LongPathForm(std::wstring_view fullPath);
