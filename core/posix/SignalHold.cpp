#include "core/SignalHold.h"

#include "Signals.h"

#include <pthread.h>

namespace {

// Whether this thread has a hold that changed its mask and has not let go,
// and the mask it had before: a hold made inside it has nothing to change (a
// batch holds the signals over a chunk of files, each of which holds them
// again).
thread_local bool t_held = false;
thread_local sigset_t t_previous;

const sigset_t& HeldSet() noexcept
{
    static const sigset_t signals = HeldSignals();
    return signals;
}

} // namespace

void SignalHold::Hold() noexcept
{
    if (m_held != Held::no)
        return;
    if (t_held) {
        m_held = Held::insideAnother;
        return;
    }
    // The previous mask comes back at the release: a hold inside another
    // one lets nothing through.
    if (pthread_sigmask(SIG_BLOCK, &HeldSet(), &t_previous) != 0)
        return;
    m_held = Held::yes;
    t_held = true;
}

void SignalHold::Release() noexcept
{
    const Held held = m_held;
    m_held = Held::no;
    if (held != Held::yes)
        return;
    t_held = false;
    pthread_sigmask(SIG_SETMASK, &t_previous, nullptr);
}
