#pragma once

#include <string>
#include <vector>

// Runs a program with args (args[0] its full path) and waits for it. Without
// a log, its output is thrown away and its errors go where this process's
// go; with one, it reads nothing (/dev/null) and its output and errors go
// into the file log. Throws std::runtime_error when it cannot be started or
// does not exit 0, with the log's text when there is one.
void RunProgram(std::vector<std::string> args, const std::string& log = {});
