// Another program taking a file alone, on Linux: a child process.

#include "FileHolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string WhyOthersCannotTakeAlone(const std::string& path)
{
    // What went wrong in the child, by its exit status.
    enum Step { taken = 0, open = 1, flock = 2, lease = 3 };
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("cannot start a second process: ") + std::strerror(errno);
    if (child == 0) {
        // Only calls that are safe in the child of a program with threads.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            ::_exit(open);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            ::_exit(flock);
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
            ::_exit(lease);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::_exit(taken);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return "the second process ended abnormally";
    switch (WEXITSTATUS(status)) {
    case taken:
        return {};
    case open:
        return "a second process cannot open " + path;
    case flock:
        return "a second process cannot take an exclusive flock on " + path;
    case lease:
        return "a second process cannot take a write lease on " + path + " (another descriptor has it open)";
    default:
        return "the second process ended with status " + std::to_string(WEXITSTATUS(status));
    }
}
