#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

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

LockHolder::LockHolder(const std::string& path)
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
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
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
    m_holding = got == 1 && answer == 'y';
}

LockHolder::~LockHolder()
{
    if (m_release >= 0)
        ::close(m_release);
    WaitChild(m_pid);
}
