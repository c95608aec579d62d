// Output on POSIX systems: the bytes as they are.

#include "cli/Output.h"

#include <csignal>

void WriteText(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

void IgnoreClosedOutput()
{
    std::signal(SIGPIPE, SIG_IGN);
}
