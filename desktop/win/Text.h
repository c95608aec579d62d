#pragma once

#include <string>
#include <string_view>

// Text between the Windows API (UTF-16) and the core and desktop/ (UTF-8).
// File names go through the core's Widen and Narrow (core/Utf16.h), which
// keep every name exactly; this is for text shown to the user.

// The UTF-16 form of a text; bytes that are no UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
