#pragma once

#include <string>
#include <vector>

// The argument vector that runs the built quorvel-cli with args: storage
// holds the texts the result points into.
std::vector<char*> CliArgv(const std::vector<std::string>& args, std::vector<std::string>& storage);
