/*
 * Builds the arguments of one quorvel-cli run, with the options before "--" and the paths after
 * it, and hands them to RunProgram.
 */
#include "bench/RunCli.h"

#include <utility>

void RunCliOnFiles(const std::string& cli, const char* command, const std::string& keyFile,
                   const std::vector<std::string>& paths, const std::vector<std::string>& options)
{
    std::vector<std::string> args = {cli, command, "--key-file", keyFile};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
    RunProgram(std::move(args));
}
