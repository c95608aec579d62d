#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The argument vector that runs the built quorvel-cli with args: storage
// holds the texts the result points into.
std::vector<char*> CliArgv(const std::vector<std::string>& args, std::vector<std::string>& storage);

// Starts the built quorvel-cli with args in folder, its output and errors
// into the files out and err, so that it never waits on a reader; its
// process id. A child that cannot set that up exits 126 (127: no program).
pid_t StartBuiltCli(const std::vector<std::string>& args, const std::string& folder, const std::string& out,
                    const std::string& err);
