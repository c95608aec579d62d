#pragma once

#include <string_view>

namespace cli {

inline constexpr std::string_view kProgramName = "quorvel-cli";

// The text of --help.
std::string_view HelpText();

// The text of --version, without its line ending.
std::string_view VersionText();

} // namespace cli
