#pragma once

// For the Windows programs; made by the Windows file layer (core/win/Utf16.cpp).

#include <optional>
#include <string>
#include <string_view>

// Windows names files in UTF-16, the core in UTF-8. A Windows name may hold
// a lone surrogate, which has no UTF-8 form; such a unit is written as the
// three bytes UTF-8 would give its code point (the "WTF-8" extension), so
// that every name comes back exactly.

// The UTF-16 form of text; nothing when text is not UTF-8 (or the
// extension above).
std::optional<std::wstring> Widen(std::string_view text);

// The UTF-8 form of a Windows text.
std::string Narrow(std::wstring_view text);
