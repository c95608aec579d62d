// Windows: Ctrl+C, Ctrl+Break, the console's close, logoff and shutdown
// while a program works through files. Ctrl+C and Ctrl+Break are noted,
// whether a file is being changed or not (the end of the hold hands over
// what came during it); the run over the files ends after the file, and the
// program with STATUS_CONTROL_C_EXIT, as the system's own handling ends it.
// The console's close, logoff and shutdown go on to the file layer's
// handler, which keeps them waiting until the file is closed, and then end
// the program as usual: the system would not wait for long anyway. A Ctrl+C
// that the parent set to be ignored never reaches the program.

#include "core/Interruptions.h"

#include "HeldSignalAction.h"

#include <cstdio>

namespace {

// The event that came, plus one (Ctrl+C is event 0); 0 while none has.
volatile LONG g_noted = 0;

// Who hears of them, while someone does; called only under the lock.
SRWLOCK g_hearLock = SRWLOCK_INIT;
void (*g_heard)() = nullptr;

void Note(DWORD event)
{
    ::InterlockedCompareExchange(&g_noted, static_cast<LONG>(event) + 1, 0);
    ::AcquireSRWLockExclusive(&g_hearLock);
    if (g_heard)
        g_heard();
    ::ReleaseSRWLockExclusive(&g_hearLock);
}

BOOL WINAPI NoteEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    Note(event);
    return TRUE;
}

} // namespace

void CatchInterruptions()
{
    SetHeldSignalAction(Note);
    ::SetConsoleCtrlHandler(NoteEvent, TRUE);
}

void WatchInterruptions()
{
    CatchInterruptions();
}

void HearInterruptions(void (*heard)())
{
    ::AcquireSRWLockExclusive(&g_hearLock);
    g_heard = heard;
    if (heard && ::InterlockedCompareExchange(&g_noted, 0, 0) != 0)
        heard();
    ::ReleaseSRWLockExclusive(&g_hearLock);
}

bool EndRequested()
{
    return ::InterlockedCompareExchange(&g_noted, 0, 0) != 0;
}

int EndAsRequested()
{
    if (!EndRequested())
        return 0;
    std::fflush(nullptr);
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
}
