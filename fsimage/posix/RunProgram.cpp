/*
 * Starts a program with posix_spawn in this process's environment, blocks until it ends, and turns
 * a failed start or any end but exit code 0 into an exception.
 */
#include "fsimage/posix/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

void RunProgram(std::vector<std::string> args, const std::string& log)
{
    // These pointers lead into args, taken by value, so args must stay unchanged until the spawn
    // is done.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (log.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // File actions run in the order they were added, so this must follow the open of the log:
        // stderr then shares its file offset and the two don't overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    std::string said;
    if (!log.empty()) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        said = ": " + text.str();
    }
    // This is the raw wait status, not the exit code: on Linux an exit with 1 reads 256.
    throw std::runtime_error(args[0] + (args.size() > 1 ? " " + args[1] : "") + " failed (status "
                             + std::to_string(status) + ")" + said);
}
