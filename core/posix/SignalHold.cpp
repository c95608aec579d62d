#include "SignalHold.h"

#include <pthread.h>

#include <initializer_list>

namespace {

sigset_t MakeHeldSignals() noexcept
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
        sigaddset(&signals, signal);
    return signals;
}

} // namespace

const sigset_t& HeldSignals() noexcept
{
    static const sigset_t signals = MakeHeldSignals();
    return signals;
}

namespace {

// The holds of this thread that changed its mask and have not let go: a hold
// made inside one of them has nothing to change (a batch holds the signals
// over a chunk of files, each of which holds them again).
thread_local int t_outerHolds = 0;

} // namespace

void SignalHold::Hold() noexcept
{
    if (m_held)
        return;
    if (t_outerHolds > 0) {
        m_held = true;
        m_inner = true;
        return;
    }
    // The previous mask comes back at the release: a hold inside another
    // one lets nothing through.
    m_held = pthread_sigmask(SIG_BLOCK, &HeldSignals(), &m_previous) == 0;
    m_inner = false;
    if (m_held)
        ++t_outerHolds;
}

void SignalHold::Release() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    if (m_inner)
        return;
    --t_outerHolds;
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

bool HeldSignalPending() noexcept
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
        if (sigismember(&pending, signal) == 1)
            return true;
    return false;
}
