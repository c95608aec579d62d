#include "cli/Cli.h"

#include "core/StandardStreams.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    // A closed standard stream must not become a file being locked.
    OpenClosedStandardStreams();
    return RunCli(std::vector<std::string_view>(argv + 1, argv + argc));
}
