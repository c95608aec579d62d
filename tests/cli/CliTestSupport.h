#pragma once

#include "TestFiles.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Running the built quorvel-cli, for each system (posix/ and win/).

// How a run of the real quorvel-cli ended.
struct Outcome {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

// Runs the built quorvel-cli with args in directory cwd. Standard input is
// a pipe holding stdinData, or the null device when there is none: never a
// terminal. Line ends in what it writes are "\n" (Windows' "\r\n" too).
// beforeExec, when given, runs in the child just before the program starts
// (to set a limit, say); POSIX systems only.
Outcome RunBuiltCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::optional<std::string>& stdinData = std::nullopt,
                    const std::function<void()>& beforeExec = {});

// Runs the built quorvel-cli with args in directory cwd, its standard output
// a pipe that nobody reads any more. Its exit status, or -1 when it did not
// exit normally.
int RunBuiltCliIntoClosedPipe(const std::vector<std::string>& args, const std::filesystem::path& cwd);

// Why a key file that is a folder cannot be read, in the system's words.
extern const char* const kFolderAsKeyFileReason;

// The lines of a text, a line being what ends in "\n" (the names quorvel-cli
// writes are shown escaped, so none holds one).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
