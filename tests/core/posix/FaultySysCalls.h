#pragma once

#include "SysCalls.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <set>
#include <vector>

// The real system calls (safe to call from several threads at once), with a record of every call and the
// means to make chosen ones fail: the call at a given place in the record (counting from 0) fails with a
// given errno, or, for a write, writes only its first few bytes for real. A failing close still closes the
// descriptor, as the system does.
class FaultySysCalls : public SysCalls
{
public:
    enum class Call {
        open,
        reopen,
        fstat,
        lease,
        flock,
        recordLock,
        pread,
        pwrite,
        fdatasync,
        ftruncate,
        close,
        fstatfs,
        syncfs,
    };

    struct Event {
        Call call;
        int fd; // -1 for calls that take a path
    };

    // What a call fails with (errno); the call that writes; the error of
    // a failing disk.
    using Error = int;
    static constexpr Call kWrite = Call::pwrite;
    static constexpr Error kIoError = EIO;

    void FailAt(std::size_t place, int error);
    void ShortWriteAt(std::size_t place, std::size_t bytes);
    // Runs before every call is passed on (or failed).
    void BeforeEachCall(std::function<void(Call, int fd)> hook) { m_hook = std::move(hook); }

    const std::vector<Event>& Events() const { return m_events; }
    // The kinds of Events(), in order.
    std::vector<Call> Calls() const;
    int Count(Call call) const;
    // Position in Events() of the nth call of a kind, or -1.
    int IndexOf(Call call, int nth) const;
    // Descriptors opened through this object and not yet closed.
    const std::set<int>& OpenDescriptors() const { return m_open; }

    int Open(const char* path, int flags) const override;
    int Reopen(int fd, int flags) const override;
    int Fstat(int fd, struct stat* st) const override;
    int SetLease(int fd, int type) const override;
    int Flock(int fd, int operation) const override;
    int RecordLock(int fd, int type) const override;
    ssize_t Pread(int fd, void* buffer, std::size_t count, off_t offset) const override;
    ssize_t Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) const override;
    int Fdatasync(int fd) const override;
    int Ftruncate(int fd, off_t length) const override;
    int Close(int fd) const override;
    int Fstatfs(int fd, struct statfs* fs) const override;
    int Syncfs(int fd) const override;

private:
    struct Fault {
        std::size_t place;
        int error;              // 0 for a short write
        std::size_t shortBytes; // bytes a short write really writes
    };

    // Records the call; returns the fault to apply to it, if any.
    const Fault* Enter(Call call, int fd) const;

    std::vector<Fault> m_faults;
    std::function<void(Call, int)> m_hook;
    mutable std::mutex m_mutex; // for the record and the descriptors, from several threads
    mutable std::vector<Event> m_events;
    mutable std::set<int> m_open;
};

// Names a call in test output.
void PrintTo(FaultySysCalls::Call call, std::ostream* out);
