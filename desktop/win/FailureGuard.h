#pragma once

#include <windows.h>

#include <exception>

// Reports a failure that has left the handling of a window message, in the
// box that ReportFor (desktop/FailureReport.h) gives it: a file error with
// its cause's text and the stop icon; out of memory with "Out of memory.",
// the exclamation icon, system-modal; anything else with the fallback prompt,
// "Internal application error." for a command of a control and "Command
// failed." for one of a menu (WM_COMMAND without a control, WM_SYSCOMMAND).
// Returns the message's result: a WM_COMMAND counts as handled (1).
LRESULT ProcessWndProcException(std::exception_ptr failure, UINT message, LPARAM lParam);

// Runs handler, which returns the message's result; a failure that leaves it
// is reported by ProcessWndProcException and never reaches the system.
template <class Handler>
LRESULT RunGuarded(UINT message, LPARAM lParam, Handler&& handler) noexcept
{
    std::exception_ptr failure;
    try {
        return handler();
    } catch (...) {
        failure = std::current_exception();
    }
    // The handler's frames are gone by now (files closed, windows
    // destroyed): report outside the catch block. A failure of the report
    // itself has nobody left to tell.
    try {
        return ProcessWndProcException(failure, message, lParam);
    } catch (...) {
        return 0;
    }
}
