#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Another process for tests that need one: a different user, a lock held
// elsewhere, a race. The child runs body and ends with _exit(body's result);
// it must not use the test framework's assertions. Whatever it writes to
// the descriptor it is given comes back as output.
struct ChildResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string output;
};

ChildResult RunInChild(const std::function<int(int outFd)>& body);

// Starts a child that runs alongside this process; WaitChild collects it.
pid_t StartChild(const std::function<int()>& body);
int WaitChild(pid_t pid); // the exit code, or -1

// Writes text to fd, for a child's report.
void Report(int fd, const std::string& text);

// A process that holds an exclusive flock on a file until the object goes.
class LockHolder
{
public:
    explicit LockHolder(const std::string& path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the child has the lock.
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release = -1; // closing it lets the child go
    bool m_holding = false;
};
