#pragma once

#include "CliTestSupport.h"

// RunBuiltCli with the output exactly as the program wrote it, Windows
// line ends and all.
Outcome RunBuiltCliRaw(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::optional<std::string>& stdinData = std::nullopt);
