#pragma once

#include "Sdk.h"

// The Win32 calls the file layer makes, behind one seam so that tests can
// make any of them fail. The real implementation calls Windows directly;
// each function returns what the Win32 function returns and leaves the
// thread's last error set (GetLastError).
class SysCalls
{
public:
    virtual ~SysCalls() = default;

    virtual DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer) const;
    virtual DWORD GetFileAttributesW(LPCWSTR path) const;
    // Opens an existing file; no security attributes, no template.
    virtual HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, DWORD disposition,
                               DWORD flags) const;
    // Opens again the object that original is open on; no other path is
    // looked up.
    virtual HANDLE ReOpenFile(HANDLE original, DWORD access, DWORD shareMode, DWORD flags) const;
    virtual DWORD GetFileType(HANDLE file) const;
    virtual BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) const;
    virtual BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position,
                                  DWORD method) const;
    virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read) const;
    virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const;
    virtual BOOL FlushFileBuffers(HANDLE file) const;
    virtual BOOL SetEndOfFile(HANDLE file) const;
    virtual BOOL CloseHandle(HANDLE file) const;
};

// Windows itself.
const SysCalls& SystemCalls();
