/*
 * Runs the built command-line program as a child process for tests. Each launcher builds a
 * null-terminated argv, forks, redirects the child's standard streams, changes its folder and
 * calls execv. One launcher hands back the pid at once, while the others wait and turn the wait
 * status into an exit code. In the child, 126 means that the setup failed and 127 that execv did.
 */
#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

const char* const kFolderAsKeyFileReason = "Is a directory";

// The pointers returned point into storage, so storage must outlive them and stay unchanged until
// execv. One argument gives two strings and three pointers, the last one null.
std::vector<char*> CliArgv(const std::vector<std::string>& args, std::vector<std::string>& storage)
{
    storage = {QUORVEL_CLI_PATH};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete, since a later insertion could move the
    // strings.
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Does not wait: the caller has to reap the pid. Standard input is inherited.
pid_t StartBuiltCli(const std::vector<std::string>& args, const std::string& folder, const std::string& out,
                    const std::string& err)
{
    std::vector<std::string> storage;
    std::vector<char*> argv = CliArgv(args, storage);
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(folder.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

Outcome RunBuiltCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::optional<std::string>& stdinData, const std::function<void()>& beforeExec)
{
    // The outputs go to files beside the working directory, so that a test
    // never waits on a full pipe.
    TempDir outputs;
    const std::filesystem::path outPath = outputs / "out";
    const std::filesystem::path errPath = outputs / "err";
    const std::filesystem::path inPath = outputs / "in";
    if (stdinData)
        WriteFile(inPath, *stdinData);

    std::vector<std::string> argvStrings;
    std::vector<char*> argv = CliArgv(args, argvStrings);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Standard input is a pipe that holds the data (a regular file would
        // do as well, but a pipe is what "-" usually is).
        int in = open("/dev/null", O_RDONLY);
        if (stdinData) {
            int fds[2];
            if (pipe(fds) != 0)
                _exit(126);
            // The child fills the pipe before execv, so the data has to fit in the pipe's buffer:
            // nothing reads it until then.
            if (write(fds[1], stdinData->data(), stdinData->size())
                != static_cast<ssize_t>(stdinData->size()))
                _exit(126);
            // With this write end left open, the program would never see the end of its input.
            close(fds[1]);
            in = fds[0];
        }
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0
            || chdir(cwd.c_str()) != 0)
            _exit(126);
        // Runs in the child, after the redirection and chdir, so what it changes in the process
        // does not reach the test.
        if (beforeExec)
            beforeExec();
        execv(argv[0], argv.data());
        _exit(127);
    }

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    Outcome outcome;
    // An exit with 3 gives 3; death by a signal gives -1.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
}

int RunBuiltCliIntoClosedPipe(const std::vector<std::string>& args, const std::filesystem::path& cwd)
{
    std::vector<std::string> argvStrings;
    std::vector<char*> argv = CliArgv(args, argvStrings);
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]); // nobody reads what it prints
        if (dup2(fds[1], 1) < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's read end must go too, or the program's writes would still find a reader.
    close(fds[0]);
    close(fds[1]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}
