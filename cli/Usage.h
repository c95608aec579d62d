#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kProgramName = "quorvel-cli";

// The text of --help.
std::string_view HelpText();

// The text of --version, without its line ending.
std::string_view VersionText();

// A name or argument as the messages show it: in single quotes, or in the
// shell's $'...' form when it holds control characters or invalid UTF-8.
std::string Quoted(std::string_view text);
