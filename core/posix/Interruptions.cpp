// Ctrl-C, Ctrl-\, Ctrl-Z, a hang-up and SIGTERM while a program works
// through files: noted, by a handler (CatchInterruptions) or by a thread that
// waits for them (WatchInterruptions), and acted on between files, so that
// the file being changed is finished first (the core holds them back while
// it changes one).

#include "core/Interruptions.h"

#include "Signals.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Noted in a signal handler as well as in a thread: lock-free.
std::atomic<int> g_endingSignal{0}; // the first one that came; 0 while none has
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Who hears of them, while someone does; the waiting thread calls it only
// under the lock, so never once it has been let go.
std::mutex g_hearLock;
void (*g_heard)() = nullptr;

void Note(int signal)
{
    if (signal == kStopSignal) {
        g_stopRequested.store(true);
        return;
    }
    // The first one decides how the program ends.
    int none = 0;
    g_endingSignal.compare_exchange_strong(none, signal);
}

extern "C" void NoteSignal(int signal)
{
    Note(signal);
}

bool Ignored(int signal)
{
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Those the parent has not set to be ignored.
sigset_t Noted()
{
    sigset_t noted;
    sigemptyset(&noted);
    for (const int signal : kEndingSignals)
        if (!Ignored(signal))
            sigaddset(&noted, signal);
    if (!Ignored(kStopSignal))
        sigaddset(&noted, kStopSignal);
    return noted;
}

void WaitForSignals(sigset_t watched)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&watched, &signal) != 0)
            continue;
        Note(signal);
        const std::lock_guard<std::mutex> lock(g_hearLock);
        if (g_heard)
            g_heard();
    }
}

// Dies of signal, or stops at it, with the system's default action, taken in
// the calling thread whether that thread holds the signal back or not;
// returns once continued, after a stop, with the signal's action and the
// thread's mask as they were.
void TakeDefaultAction(int signal)
{
    // What was written so far is out before the shell takes over.
    std::fflush(nullptr);
    struct sigaction fallback = {};
    struct sigaction previous = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, &previous);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Sent to this thread alone, and let in here.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &only, &mask);
    pthread_kill(pthread_self(), signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Continued.
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(signal, &previous, nullptr);
}

} // namespace

void CatchInterruptions()
{
    const sigset_t noted = Noted();
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    action.sa_mask = HeldSignals();
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndingSignals)
        if (sigismember(&noted, signal) == 1)
            sigaction(signal, &action, nullptr);
    if (sigismember(&noted, kStopSignal) == 1)
        sigaction(kStopSignal, &action, nullptr);
}

void WatchInterruptions()
{
    const sigset_t watched = Noted();
    if (pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0)
        return;
    // It waits as long as the program lives, and dies with it.
    std::thread(WaitForSignals, watched).detach();
}

void HearInterruptions(void (*heard)())
{
    const std::lock_guard<std::mutex> lock(g_hearLock);
    g_heard = heard;
    if (heard && (g_endingSignal.load() != 0 || g_stopRequested.load()))
        heard();
}

bool EndRequested()
{
    if (g_endingSignal.load() != 0)
        return true;
    if (g_stopRequested.exchange(false))
        TakeDefaultAction(kStopSignal);
    return g_endingSignal.load() != 0;
}

int EndAsRequested()
{
    const int signal = g_endingSignal.load();
    if (signal == 0)
        return 0;
    TakeDefaultAction(signal);
    return 128 + signal;
}
