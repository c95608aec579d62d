#include "core/StandardStreams.h"

#include "Sdk.h"

#include <initializer_list>

void OpenClosedStandardStreams() noexcept
{
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        // None at all (a program without a console) cannot be confused with
        // a file: no handle is ever null. A handle that was closed can: its
        // value may be given to the next file opened.
        const HANDLE handle = ::GetStdHandle(which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
            continue;
        DWORD flags = 0;
        if (::GetHandleInformation(handle, &flags))
            continue;
        const HANDLE null =
            ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        ::SetStdHandle(which, null);
    }
}
