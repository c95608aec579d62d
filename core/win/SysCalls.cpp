/*
 * Passes each call straight on to the Win32 function of the same name, filling in the arguments
 * the file layer does not choose. Nothing runs after the system call, so the last error it sets is
 * still there for the caller.
 */
#include "SysCalls.h"

DWORD SysCalls::GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer) const
{
    return ::GetFullPathNameW(path, size, buffer, nullptr);
}

DWORD SysCalls::GetFileAttributesW(LPCWSTR path) const
{
    return ::GetFileAttributesW(path);
}

HANDLE SysCalls::CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, DWORD disposition,
                             DWORD flags) const
{
    // Without security attributes the handle is not inherited by child processes.
    return ::CreateFileW(path, access, shareMode, nullptr, disposition, flags, nullptr);
}

HANDLE SysCalls::ReOpenFile(HANDLE original, DWORD access, DWORD shareMode, DWORD flags) const
{
    return ::ReOpenFile(original, access, shareMode, flags);
}

DWORD SysCalls::GetFileType(HANDLE file) const
{
    return ::GetFileType(file);
}

BOOL SysCalls::GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) const
{
    return ::GetFileInformationByHandle(file, info);
}

BOOL SysCalls::SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position,
                                DWORD method) const
{
    return ::SetFilePointerEx(file, distance, position, method);
}

BOOL SysCalls::ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) const
{
    // No OVERLAPPED structure: the transfer starts at the file position and moves it on.
    return ::ReadFile(file, buffer, count, read, nullptr);
}

BOOL SysCalls::WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const
{
    return ::WriteFile(file, buffer, count, written, nullptr);
}

BOOL SysCalls::FlushFileBuffers(HANDLE file) const
{
    return ::FlushFileBuffers(file);
}

BOOL SysCalls::SetEndOfFile(HANDLE file) const
{
    return ::SetEndOfFile(file);
}

BOOL SysCalls::CloseHandle(HANDLE file) const
{
    return ::CloseHandle(file);
}

const SysCalls& SystemCalls()
{
    // Built on the first call, once even when several threads arrive together, and it holds no
    // state they could disturb.
    static const SysCalls calls;
    return calls;
}
