#include "cli/Cli.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    return RunCli(std::vector<std::string_view>(argv + 1, argv + argc));
}
