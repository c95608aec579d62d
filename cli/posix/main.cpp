#include "cli/Cli.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
