#include "cli/Cli.h"

#include "core/StandardStreams.h"
#include "core/Utf16.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The arguments exactly as given: no wildcard is expanded.
extern "C" {
int _dowildcard = 0;
}

int wmain(int argc, wchar_t** argv)
{
    // A closed standard handle must not become a file being locked.
    OpenClosedStandardStreams();
    // A key read from standard input is taken byte for byte.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(Narrow(argv[i]));
    return RunCli(std::vector<std::string_view>(args.begin(), args.end()));
}
