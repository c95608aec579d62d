#pragma once

#include "SysCalls.h"

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

// The real Win32 calls, with a record of every call and the means to make
// chosen ones fail: the call at a given place in the sequence (counting
// from 0) fails with a given Windows error, or, for a write, writes only
// its first few bytes for real. A failing CloseHandle still closes the
// handle, as Windows does.
class FaultySysCalls : public SysCalls
{
public:
    enum class Call {
        fullPath,
        attributes,
        create,
        reopen,
        type,
        information,
        seek,
        read,
        write,
        flush,
        setEnd,
        close
    };

    struct Event {
        Call call;
        HANDLE handle; // nullptr for calls that take a path
    };

    // What a call fails with (a Windows error); the call that writes; the
    // error of a failing disk.
    using Error = DWORD;
    static constexpr Call kWrite = Call::write;
    static constexpr Error kIoError = ERROR_WRITE_FAULT;

    void FailAt(std::size_t index, DWORD error);
    // The first call of a kind fails, wherever it comes.
    void FailFirst(Call call, DWORD error);
    void ShortWriteAt(std::size_t index, DWORD bytes);
    // Runs before every call is passed on (or failed).
    void BeforeEachCall(std::function<void(Call, std::size_t index)> hook) { m_hook = std::move(hook); }

    const std::vector<Event>& Events() const { return m_events; }
    std::vector<Call> Calls() const;
    // Handles opened through this object and not yet closed.
    const std::set<HANDLE>& OpenHandles() const { return m_open; }

    DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer) const override;
    DWORD GetFileAttributesW(LPCWSTR path) const override;
    HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, DWORD disposition,
                       DWORD flags) const override;
    HANDLE ReOpenFile(HANDLE original, DWORD access, DWORD shareMode, DWORD flags) const override;
    DWORD GetFileType(HANDLE file) const override;
    BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) const override;
    BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position,
                          DWORD method) const override;
    BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) const override;
    BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const override;
    BOOL FlushFileBuffers(HANDLE file) const override;
    BOOL SetEndOfFile(HANDLE file) const override;
    BOOL CloseHandle(HANDLE file) const override;

private:
    struct Fault {
        std::size_t index; // kAnyIndex: the first call of the kind
        Call call;
        DWORD error;      // 0 for a short write
        DWORD shortBytes; // bytes a short write really writes
    };

    // Records the call; returns the fault to apply to it, if any.
    const Fault* Enter(Call call, HANDLE handle) const;
    // Applies an error fault: sets the last error and says the call must fail.
    static bool Fails(const Fault* fault);

    static constexpr std::size_t kAnyIndex = static_cast<std::size_t>(-1);

    std::vector<Fault> m_faults;
    std::function<void(Call, std::size_t)> m_hook;
    mutable std::vector<Event> m_events;
    mutable std::set<HANDLE> m_open;
};
