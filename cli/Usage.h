#pragma once

#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "quorvel-cli";

// The text of --help.
std::string_view HelpText();

// The text of --version, without its line ending.
std::string_view VersionText();

// A name or argument as the messages show it: in single quotes.
std::string Quoted(std::string_view text);

} // namespace cli
