#pragma once

#include <string_view>
#include <vector>

// The whole program: reads the arguments after the program name, obtains the
// key and processes the files. Returns the exit status: 0 all done, 1 a file
// was refused or failed, 2 the command line or key cannot be used. The
// arguments are not copied: a batch of thousands of files costs no memory
// of its own.
int RunCli(const std::vector<std::string_view>& args);
