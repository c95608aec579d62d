#pragma once

// For the Windows programs; made by the Windows file layer (core/win/AnsiKey.cpp).

#include <optional>
#include <string>
#include <string_view>

// A key typed on Windows, at the console or in the desktop program's key
// field, is taken as its bytes in the system's ANSI code page (UTF-8 where
// that is the code page). Nothing when a character of it has no form there:
// no best fit, so a key is never silently turned into another one.
std::optional<std::string> AnsiKeyBytes(std::wstring_view typed);
