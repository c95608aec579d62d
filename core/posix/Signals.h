#pragma once

#include <signal.h>

#include <array>

// The signals that ask a program to end from a terminal or a session:
// Ctrl-C, kill's default, a hang-up, Ctrl-\.
inline constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The one that asks it to stop: Ctrl-Z.
inline constexpr int kStopSignal = SIGTSTP;

// All of them: what SignalHold holds.
inline sigset_t HeldSignals() noexcept
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kEndingSignals)
        sigaddset(&signals, signal);
    sigaddset(&signals, kStopSignal);
    return signals;
}
