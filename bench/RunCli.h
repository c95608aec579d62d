#pragma once

#include "fsimage/posix/RunProgram.h"

#include <string>
#include <vector>

// Runs the command-line program (quorvel-cli at path cli) with command
// ("encrypt" or "decrypt"), the key in keyFile and options (such as
// "--jobs", "4") on all paths, its output
// thrown away, and waits for it. Throws std::runtime_error when it cannot be
// started or does not exit 0.
void RunCliOnFiles(const std::string& cli, const char* command, const std::string& keyFile,
                   const std::vector<std::string>& paths, const std::vector<std::string>& options = {});
