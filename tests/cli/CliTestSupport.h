#pragma once

#include "TestFiles.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

// The argument vector that runs the built quorvel-cli with args: storage
// holds the texts the result points into.
std::vector<char*> CliArgv(const std::vector<std::string>& args, std::vector<std::string>& storage);

// How a run of the real quorvel-cli ended.
struct Outcome {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

// Runs the built quorvel-cli with args in directory cwd. Standard input is
// a pipe holding stdinData, or /dev/null when there is none: never a
// terminal. beforeExec, when given, runs in the child just before the
// program starts (to set a limit, say).
Outcome RunBuiltCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::optional<std::string>& stdinData = std::nullopt,
                    const std::function<void()>& beforeExec = {});

} // namespace clitest
