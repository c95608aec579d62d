// Ctrl-C, Ctrl-\, Ctrl-Z, a hang-up and SIGTERM during a batch: noted by a
// handler and acted on between files, so that the file being changed is
// finished first (the core holds them back while it changes one).

#include "cli/Interruptions.h"

#include <array>
#include <csignal>
#include <cstdio>

namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_endingSignal = 0;
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void NoteEnd(int signal)
{
    if (g_endingSignal == 0)
        g_endingSignal = signal;
}

extern "C" void NoteStop(int)
{
    g_stopRequested = 1;
}

// Gives signal handler, unless the parent had it ignored (nohup, trap ""):
// then it stays ignored.
void CatchUnlessIgnored(int signal, void (*handler)(int))
{
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals)
        sigaddset(&action.sa_mask, other);
    sigaddset(&action.sa_mask, SIGTSTP);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void StopHere()
{
    // What was written so far is out before the shell takes over.
    std::fflush(nullptr);
    struct sigaction caught = {};
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &caught);
    std::raise(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &caught, nullptr);
}

} // namespace

void CatchInterruptions()
{
    for (int signal : kEndingSignals)
        CatchUnlessIgnored(signal, NoteEnd);
    CatchUnlessIgnored(SIGTSTP, NoteStop);
}

bool EndRequested()
{
    if (g_endingSignal != 0)
        return true;
    if (g_stopRequested != 0) {
        g_stopRequested = 0;
        StopHere();
    }
    return g_endingSignal != 0;
}

bool InterruptionWaiting()
{
    return g_endingSignal != 0 || g_stopRequested != 0;
}

int EndAsRequested()
{
    const int signal = g_endingSignal;
    if (signal == 0)
        return 0;
    std::fflush(nullptr);
    // Die of the signal as if it had never been caught, so that the shell
    // and the scripts that ran us see what ended us.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    return 128 + signal;
}
