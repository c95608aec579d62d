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

// The unprivileged user, and the exit code of a child that could not become it.
inline constexpr uid_t kNobody = 65534;
inline constexpr int kCannotSwitchUser = 77;

// RunInChild as the user nobody (which needs root): the child drops its
// groups and becomes nobody before body runs.
ChildResult RunAsNobody(const std::function<int(int outFd)>& body);

// Starts a child that runs alongside this process; WaitChild collects it.
pid_t StartChild(const std::function<int()>& body);
int WaitChild(pid_t pid); // the exit code, or -1

// Writes text to fd, for a child's report.
void Report(int fd, const std::string& text);

// How another program has a file while it runs.
enum class Hold {
    reading,   // open for reading, no lock (a player)
    appending, // open for appending, has written to it, no lock (a recorder, a download)
    lockf,     // a record lock over the whole file (lockf, as office programs and databases take)
    flock,     // an exclusive flock
};

// The text a holder of kind appending has written to the file's end.
inline constexpr const char* kAppendedByHolder = "+appended by another program";

// A process that has a file as hold says until the object goes.
class FileHolder
{
public:
    FileHolder(const std::string& path, Hold hold);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Whether the child has the file.
    bool Holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release = -1; // closing it lets the child go
    bool m_holding = false;
};

// Opens path for reading and writing and takes what the program takes (a
// write lease, an flock, a record lock over the whole file), then lets go:
// nothing may be left behind of an earlier holder. Returns "" when all were
// granted, else what was refused and why.
std::string TryToHoldExclusively(const std::string& path);
