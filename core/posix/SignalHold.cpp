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

void SignalHold::Hold() noexcept
{
    if (m_held)
        return;
    // The previous mask comes back at the release: a hold inside another
    // one lets nothing through.
    m_held = pthread_sigmask(SIG_BLOCK, &HeldSignals(), &m_previous) == 0;
}

void SignalHold::Release() noexcept
{
    if (!m_held)
        return;
    m_held = false;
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
