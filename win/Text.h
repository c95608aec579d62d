#pragma once

#include <string>
#include <string_view>

// Text between the Windows API (UTF-16) and the core and desktop/ (UTF-8).
// File names go through the core's Widen and Narrow (core/win/Utf16.h), which
// keep every name exactly; these are for text shown to the user.

// The UTF-16 form of a text; bytes that are no UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The key as the program's key rule counts it: the text in the system's ANSI
// code page (a character that page lacks becomes its default character).
std::string AnsiFromWide(std::wstring_view text);
