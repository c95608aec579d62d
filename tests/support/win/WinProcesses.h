#pragma once

#include <string>
#include <string_view>

// Windows-only helpers of the tests for starting programs.

// One argument of a command line, quoted so that the C run-time's parser
// reads it back exactly.
std::wstring QuotedArgument(std::wstring_view arg);

// The full path of a file given relative to the folder of this program.
std::wstring BesideThisProgram(std::wstring_view relative);
