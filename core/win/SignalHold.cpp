#include "core/SignalHold.h"

#include "HeldSignalAction.h"

namespace {

SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_released = CONDITION_VARIABLE_INIT;
int g_holds = 0;
bool g_pending = false;
DWORD g_event = 0;
void (*g_action)(DWORD) = nullptr;

// Called by the system on a thread of its own for each event.
BOOL WINAPI HoldEvent(DWORD event)
{
    ::AcquireSRWLockExclusive(&g_lock);
    if (g_holds == 0 && !g_pending) {
        ::ReleaseSRWLockExclusive(&g_lock);
        return FALSE; // nothing held: the next handler, in the end the system's
    }
    if (!g_pending) {
        g_pending = true;
        g_event = event;
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        ::ReleaseSRWLockExclusive(&g_lock);
        return TRUE; // acted on when the hold ends
    }
    // The close, logoff or shutdown ends the program as soon as this
    // returns: not before the file is closed.
    while (g_holds > 0)
        ::SleepConditionVariableSRW(&g_released, &g_lock, INFINITE, 0);
    ::ReleaseSRWLockExclusive(&g_lock);
    return FALSE;
}

void InstallOnce()
{
    static const bool installed = ::SetConsoleCtrlHandler(HoldEvent, TRUE) != FALSE;
    (void)installed;
}

} // namespace

// Every hold counts, whichever thread makes it: the events are the
// process's, not a thread's.
void SignalHold::Hold() noexcept
{
    if (m_held != Held::no)
        return;
    InstallOnce();
    ::AcquireSRWLockExclusive(&g_lock);
    ++g_holds;
    ::ReleaseSRWLockExclusive(&g_lock);
    m_held = Held::yes;
}

void SignalHold::Release() noexcept
{
    if (m_held == Held::no)
        return;
    m_held = Held::no;
    ::AcquireSRWLockExclusive(&g_lock);
    const bool last = --g_holds == 0;
    const bool act = last && g_pending;
    const DWORD event = g_event;
    void (*const action)(DWORD) = g_action;
    if (act)
        g_pending = false;
    ::ReleaseSRWLockExclusive(&g_lock);
    if (!last)
        return;
    ::WakeAllConditionVariable(&g_released);
    if (!act)
        return;
    if (action) {
        action(event);
        return;
    }
    // As the system's own handler ends a program on any of the events.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

void SetHeldSignalAction(void (*action)(DWORD event)) noexcept
{
    ::AcquireSRWLockExclusive(&g_lock);
    g_action = action;
    ::ReleaseSRWLockExclusive(&g_lock);
}
