#pragma once

#include <cstdio>
#include <initializer_list>
#include <string_view>

// How the program writes to standard output and standard error, for each
// system (cli/posix, cli/win).

// Writes UTF-8 text to stdout or stderr so that names show as they are: on a
// Windows console in its own characters, elsewhere as the bytes they are.
// Allocates nothing.
void WriteText(std::FILE* stream, std::string_view text);

// Writes one line of parts and flushes it, so that standard output and
// standard error keep their order when they go to the same place. Allocates
// nothing.
inline void PrintLine(std::FILE* stream, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        WriteText(stream, part);
    WriteText(stream, "\n");
    std::fflush(stream);
}

// From here on, writing to an output that nobody reads any more fails
// quietly instead of ending the program.
void IgnoreClosedOutput();
