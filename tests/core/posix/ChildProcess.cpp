/*
 * Forks child processes for tests and brings their results back through exit codes and pipes. A
 * child runs a callable and leaves by _exit; the parent reads its pipe to the end, then reaps it.
 * A holder child instead takes a file, says so over one pipe, and blocks on a second until the
 * parent closes its end. End of input is the signal in both cases, so unused pipe ends must be
 * closed.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A child ended by a signal has no exit code and gives -1, while _exit(77) gives 77.
int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

pid_t StartChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 125;
        // An exception must not get past here, or it would unwind into the child's copy of the
        // caller's test code; it becomes exit code 126.
        try {
            code = body();
        } catch (...) {
            code = 126;
        }
        ::_exit(code);
    }
    return pid;
}

int WaitChild(pid_t pid)
{
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return ExitCode(status);
}

ChildResult RunInChild(const std::function<int(int outFd)>& body)
{
    ChildResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = StartChild([&] {
        ::close(fds[0]);
        return body(fds[1]);
    });
    ::close(fds[1]);
    char buffer[256];
    // Reads to the end before reaping, since a child blocked on a full pipe would never exit. The
    // end comes only because the parent has closed its own write end.
    for (;;) {
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    result.exitCode = WaitChild(pid);
    return result;
}

ChildResult RunAsNobody(const std::function<int(int outFd)>& body)
{
    return RunInChild([&](int out) {
        // The user changes last: setuid gives up the privilege the other two calls need.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return kCannotSwitchUser;
        return body(out);
    });
}

void Report(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put <= 0)
            return;
        done += static_cast<std::size_t>(put);
    }
}

namespace {

// In the child: takes the file as hold says; false when that fails.
bool TakeHold(const std::string& path, Hold hold)
{
    // The descriptors are left open, since closing them would end the hold; the child's exit does
    // that.
    switch (hold) {
    case Hold::reading:
        return ::open(path.c_str(), O_RDONLY | O_CLOEXEC) >= 0;
    case Hold::appending: {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const std::string text = kAppendedByHolder;
        return fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    case Hold::lockf: {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        return fd >= 0 && ::lockf(fd, F_TLOCK, 0) == 0;
    }
    case Hold::flock: {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    }
    }
    return false;
}

} // namespace

FileHolder::FileHolder(const std::string& path, Hold hold)
{
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = StartChild([&] {
        ::close(ready[0]);
        ::close(release[1]);
        if (!TakeHold(path, hold))
            return 1;
        const char yes = 'y';
        if (::write(ready[1], &yes, 1) != 1)
            return 2;
        char ignored;
        while (::read(release[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        return 0;
    });
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char answer = 0;
    ssize_t got;
    while ((got = ::read(ready[0], &answer, 1)) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    // A child that fails exits without writing, so read returns 0 and this becomes false.
    m_holding = got == 1 && answer == 'y';
}

FileHolder::~FileHolder()
{
    // Must come before the wait: it ends the read the child is blocked on.
    if (m_release >= 0)
        ::close(m_release);
    WaitChild(m_pid);
}

std::string TryToHoldExclusively(const std::string& path)
{
    // With O_NONBLOCK, an open that conflicts with another's lease fails at once instead of
    // waiting.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string("open: ") + std::strerror(errno);
    std::string refused;
    // Zero l_start and l_len cover the whole file, and F_OFD_SETLK requires l_pid to be 0.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A write lease is refused while the file is open elsewhere, so this also notices holders that
    // take no lock.
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
        refused = std::string("lease: ") + std::strerror(errno);
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        refused = std::string("flock: ") + std::strerror(errno);
    else if (::fcntl(fd, F_OFD_SETLK, &whole) != 0)
        refused = std::string("record lock: ") + std::strerror(errno);
    ::close(fd);
    return refused;
}
