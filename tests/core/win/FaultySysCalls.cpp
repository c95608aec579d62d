/*
 * Every overridden call first goes through Enter, which logs it and looks up a planned fault, then
 * through Fails, which decides whether to return that function's own failure value or pass the
 * call on to SysCalls. Faults must be planned before the call they are meant for, since a call's
 * index is the number of events logged before it. Failed calls are logged too and so take up an
 * index.
 */
#include "FaultySysCalls.h"

#include <algorithm>

void FaultySysCalls::FailAt(std::size_t index, DWORD error)
{
    // The kind stored here is only a filler: Enter compares kinds just for kAnyIndex faults, so
    // this one hits whatever call stands at the index.
    m_faults.push_back({index, Call::write, error, 0});
}

void FaultySysCalls::FailFirst(Call call, DWORD error)
{
    m_faults.push_back({kAnyIndex, call, error, 0});
}

void FaultySysCalls::ShortWriteAt(std::size_t index, DWORD bytes)
{
    m_faults.push_back({index, Call::write, 0, bytes});
}

std::vector<FaultySysCalls::Call> FaultySysCalls::Calls() const
{
    std::vector<Call> calls;
    for (const Event& event : m_events)
        calls.push_back(event.call);
    return calls;
}

const FaultySysCalls::Fault* FaultySysCalls::Enter(Call call, HANDLE handle) const
{
    const std::size_t index = m_events.size();
    // The hook runs before the event is added, so Events() read inside it does not yet hold this
    // call.
    if (m_hook)
        m_hook(call, index);
    m_events.push_back({call, handle});
    // The range stops before the event just added, which would otherwise match itself. With
    // create, write, write logged, the second write finds the first and is not the first of its
    // kind.
    const bool firstOfKind = std::none_of(m_events.begin(), m_events.end() - 1,
                                          [call](const Event& event) { return event.call == call; });
    // Faults are tried in the order they were added, and the first match wins.
    for (const Fault& fault : m_faults)
        if (fault.index == index || (fault.index == kAnyIndex && fault.call == call && firstOfKind))
            return &fault;
    return nullptr;
}

bool FaultySysCalls::Fails(const Fault* fault)
{
    // A short write has error 0 and is not a failure here; on a call other than a write it
    // therefore changes nothing.
    if (!fault || fault->error == 0)
        return false;
    ::SetLastError(fault->error);
    return true;
}

DWORD FaultySysCalls::GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer) const
{
    if (Fails(Enter(Call::fullPath, nullptr)))
        return 0;
    return SysCalls::GetFullPathNameW(path, size, buffer);
}

DWORD FaultySysCalls::GetFileAttributesW(LPCWSTR path) const
{
    if (Fails(Enter(Call::attributes, nullptr)))
        return INVALID_FILE_ATTRIBUTES;
    return SysCalls::GetFileAttributesW(path);
}

HANDLE FaultySysCalls::CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, DWORD disposition,
                                   DWORD flags) const
{
    if (Fails(Enter(Call::create, nullptr)))
        return INVALID_HANDLE_VALUE;
    const HANDLE handle = SysCalls::CreateFileW(path, access, shareMode, disposition, flags);
    if (handle != INVALID_HANDLE_VALUE)
        m_open.insert(handle);
    return handle;
}

HANDLE FaultySysCalls::ReOpenFile(HANDLE original, DWORD access, DWORD shareMode, DWORD flags) const
{
    if (Fails(Enter(Call::reopen, original)))
        return INVALID_HANDLE_VALUE;
    const HANDLE handle = SysCalls::ReOpenFile(original, access, shareMode, flags);
    if (handle != INVALID_HANDLE_VALUE)
        m_open.insert(handle);
    return handle;
}

DWORD FaultySysCalls::GetFileType(HANDLE file) const
{
    if (Fails(Enter(Call::type, file)))
        return FILE_TYPE_UNKNOWN;
    return SysCalls::GetFileType(file);
}

BOOL FaultySysCalls::GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) const
{
    if (Fails(Enter(Call::information, file)))
        return FALSE;
    return SysCalls::GetFileInformationByHandle(file, info);
}

BOOL FaultySysCalls::SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position,
                                      DWORD method) const
{
    if (Fails(Enter(Call::seek, file)))
        return FALSE;
    return SysCalls::SetFilePointerEx(file, distance, position, method);
}

BOOL FaultySysCalls::ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) const
{
    if (Fails(Enter(Call::read, file)))
        return FALSE;
    return SysCalls::ReadFile(file, buffer, count, read);
}

BOOL FaultySysCalls::WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const
{
    const Fault* fault = Enter(Call::write, file);
    if (Fails(fault))
        return FALSE;
    // A count of 10 with shortBytes 4 writes 4 bytes and still reports success; a limit at or
    // above the count changes nothing.
    if (fault && fault->shortBytes < count)
        count = fault->shortBytes;
    return SysCalls::WriteFile(file, buffer, count, written);
}

BOOL FaultySysCalls::FlushFileBuffers(HANDLE file) const
{
    if (Fails(Enter(Call::flush, file)))
        return FALSE;
    return SysCalls::FlushFileBuffers(file);
}

BOOL FaultySysCalls::SetEndOfFile(HANDLE file) const
{
    if (Fails(Enter(Call::setEnd, file)))
        return FALSE;
    return SysCalls::SetEndOfFile(file);
}

BOOL FaultySysCalls::CloseHandle(HANDLE file) const
{
    const Fault* fault = Enter(Call::close, file);
    m_open.erase(file);
    const BOOL result = SysCalls::CloseHandle(file);
    // The planned error is set only after the real close, which could otherwise overwrite it.
    if (Fails(fault))
        return FALSE;
    return result;
}
