#include "core/SignalHold.h"

#include "Signals.h"

#include <pthread.h>

#include <array>
#include <cstddef>
#include <utility>

namespace {

// The held signals one by one, for the bits of SignalHold::m_keptBack.
constexpr auto kHeld = [] {
    std::array<int, kEndingSignals.size() + 1> all{};
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        all[i] = kEndingSignals[i];
    all.back() = kStopSignal;
    return all;
}();
static_assert(kHeld.size() <= 8, "one bit each in an unsigned char");

const sigset_t& HeldSet() noexcept
{
    static const sigset_t signals = HeldSignals();
    return signals;
}

// Whether a hold of this thread keeps signals back and has not let go: a
// hold made meanwhile has nothing to change (a batch holds the signals over
// a chunk of files, each of which holds them again).
thread_local bool t_keepingBack = false;

} // namespace

void SignalHold::Hold() noexcept
{
    if (m_held != Held::no)
        return;
    if (t_keepingBack) {
        m_held = Held::already;
        return;
    }
    // Only what was let through before is let through at the release, in
    // whichever thread that is: a hold that found them held (a thread
    // started under a hold) lets nothing through.
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &HeldSet(), &before) != 0)
        return;
    m_keptBack = 0;
    for (std::size_t i = 0; i < kHeld.size(); ++i)
        if (sigismember(&before, kHeld[i]) == 0)
            m_keptBack = static_cast<unsigned char>(m_keptBack | 1U << i);
    m_held = m_keptBack != 0 ? Held::yes : Held::already;
    if (m_keptBack != 0)
        t_keepingBack = true;
}

void SignalHold::Release() noexcept
{
    if (std::exchange(m_held, Held::no) != Held::yes)
        return;
    sigset_t let;
    sigemptyset(&let);
    for (std::size_t i = 0; i < kHeld.size(); ++i)
        if ((m_keptBack & 1U << i) != 0)
            sigaddset(&let, kHeld[i]);
    t_keepingBack = false;
    pthread_sigmask(SIG_UNBLOCK, &let, nullptr);
}
