#pragma once

#include <cstdio>
#include <string_view>

// How the program writes to standard output and standard error, for each
// system (cli/posix, cli/win).

// Writes UTF-8 text to stdout or stderr so that names show as they are: on a
// Windows console in its own characters, elsewhere as the bytes they are.
// Allocates nothing.
void WriteText(std::FILE* stream, std::string_view text);

// From here on, writing to an output that nobody reads any more fails
// quietly instead of ending the program.
void IgnoreClosedOutput();
