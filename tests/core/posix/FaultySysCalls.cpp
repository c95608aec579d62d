/*
 * Wraps the real system calls so that a test can see what was called and make chosen calls go
 * wrong. An override first goes through Enter, which runs the hook, appends the call to the record
 * and looks up a fault for that place; the override then fails, shortens the write or passes the
 * call to SysCalls. Failed calls are recorded too, so places keep counting over them. One mutex
 * guards the record and the set of open descriptors while calls run, but the queries read without
 * it and belong after the threads are done.
 */
#include "FaultySysCalls.h"

#include <cerrno>
#include <iterator>
#include <ostream>

void FaultySysCalls::FailAt(std::size_t place, int error)
{
    m_faults.push_back({place, error, 0});
}

void FaultySysCalls::ShortWriteAt(std::size_t place, std::size_t bytes)
{
    m_faults.push_back({place, 0, bytes});
}

std::vector<FaultySysCalls::Call> FaultySysCalls::Calls() const
{
    std::vector<Call> calls;
    for (const Event& event : m_events)
        calls.push_back(event.call);
    return calls;
}

int FaultySysCalls::Count(Call call) const
{
    int count = 0;
    for (const Event& event : m_events)
        count += event.call == call;
    return count;
}

int FaultySysCalls::IndexOf(Call call, int nth) const
{
    // nth counts from 1: with open, fstat, open recorded, the second open gives 2. An nth of 0 or
    // less never reaches zero here and gives -1.
    for (std::size_t i = 0; i < m_events.size(); ++i)
        if (m_events[i].call == call && --nth == 0)
            return static_cast<int>(i);
    return -1;
}

const FaultySysCalls::Fault* FaultySysCalls::Enter(Call call, int fd) const
{
    // The hook runs before the lock is taken, because the mutex is not recursive: a hook that
    // makes calls through this object would otherwise deadlock. Such calls take their places ahead
    // of this one.
    if (m_hook)
        m_hook(call, fd);
    const std::lock_guard lock(m_mutex);
    const std::size_t place = m_events.size();
    m_events.push_back({call, fd});
    // The first fault added for a place wins. The pointer leads into m_faults, so no fault may be
    // added while a call is still using it.
    for (const Fault& fault : m_faults)
        if (fault.place == place)
            return &fault;
    return nullptr;
}

namespace {

// Applies an errno fault: sets errno and says the call must fail.
template <typename Fault>
bool Fails(const Fault* fault)
{
    // A short write carries error 0 and passes here, so at the place of any other call it changes
    // nothing. The template lets this free function take the private Fault type without naming it.
    if (!fault || fault->error == 0)
        return false;
    errno = fault->error;
    return true;
}

} // namespace

int FaultySysCalls::Open(const char* path, int flags) const
{
    const Fault* fault = Enter(Call::open, -1);
    if (Fails(fault))
        return -1;
    const int fd = SysCalls::Open(path, flags);
    if (fd >= 0) {
        const std::lock_guard lock(m_mutex);
        m_open.insert(fd);
    }
    return fd;
}

int FaultySysCalls::Reopen(int fd, int flags) const
{
    const Fault* fault = Enter(Call::reopen, fd);
    if (Fails(fault))
        return -1;
    const int opened = SysCalls::Reopen(fd, flags);
    // The new descriptor joins the set beside fd, so each needs its own Close.
    if (opened >= 0) {
        const std::lock_guard lock(m_mutex);
        m_open.insert(opened);
    }
    return opened;
}

int FaultySysCalls::Fstat(int fd, struct stat* st) const
{
    const Fault* fault = Enter(Call::fstat, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Fstat(fd, st);
}

int FaultySysCalls::SetLease(int fd, int type) const
{
    const Fault* fault = Enter(Call::lease, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::SetLease(fd, type);
}

int FaultySysCalls::Flock(int fd, int operation) const
{
    const Fault* fault = Enter(Call::flock, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Flock(fd, operation);
}

int FaultySysCalls::RecordLock(int fd, int type) const
{
    const Fault* fault = Enter(Call::recordLock, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::RecordLock(fd, type);
}

ssize_t FaultySysCalls::Pread(int fd, void* buffer, std::size_t count, off_t offset) const
{
    const Fault* fault = Enter(Call::pread, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Pread(fd, buffer, count, offset);
}

ssize_t FaultySysCalls::Pwrite(int fd, const void* buffer, std::size_t count, off_t offset) const
{
    const Fault* fault = Enter(Call::pwrite, fd);
    if (Fails(fault))
        return -1;
    // Only shortens: 3 bytes planned for a write of 8 writes 3, while 20 planned leaves all 8.
    if (fault && fault->shortBytes < count)
        count = fault->shortBytes;
    return SysCalls::Pwrite(fd, buffer, count, offset);
}

int FaultySysCalls::Fdatasync(int fd) const
{
    const Fault* fault = Enter(Call::fdatasync, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Fdatasync(fd);
}

int FaultySysCalls::Ftruncate(int fd, off_t length) const
{
    const Fault* fault = Enter(Call::ftruncate, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Ftruncate(fd, length);
}

int FaultySysCalls::Close(int fd) const
{
    const Fault* fault = Enter(Call::close, fd);
    {
        // Forgotten before the real close: once closed, the number can be given to another
        // thread's Open, and erasing it afterwards would drop that thread's entry.
        const std::lock_guard lock(m_mutex);
        m_open.erase(fd);
    }
    const int result = SysCalls::Close(fd);
    // Applied after the real close, so that the descriptor is gone and the close cannot overwrite
    // the injected errno.
    if (Fails(fault))
        return -1;
    return result;
}

int FaultySysCalls::Fstatfs(int fd, struct statfs* fs) const
{
    const Fault* fault = Enter(Call::fstatfs, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Fstatfs(fd, fs);
}

int FaultySysCalls::Syncfs(int fd) const
{
    const Fault* fault = Enter(Call::syncfs, fd);
    if (Fails(fault))
        return -1;
    return SysCalls::Syncfs(fd);
}

void PrintTo(FaultySysCalls::Call call, std::ostream* out)
{
    // In the order of the enumeration.
    constexpr const char* kNames[] = {"Open",       "Reopen",  "Fstat",  "Lease",     "Flock",
                                      "RecordLock", "Pread",   "Pwrite", "Fdatasync", "Ftruncate",
                                      "Close",      "Fstatfs", "Syncfs"};
    const auto index = static_cast<std::size_t>(call);
    *out << (index < std::size(kNames) ? kNames[index] : "?");
}
