#pragma once

#include <signal.h>

// The signals a user or a session sends to end or stop a program: Ctrl-C
// (SIGINT), Ctrl-\ (SIGQUIT), Ctrl-Z (SIGTSTP), a hang-up (SIGHUP) and kill's
// default (SIGTERM). While a file is changed they wait, so that the file is
// changed whole or not at all and no stop ever holds it: CFile holds them
// from its open to its close, and whatever came meanwhile arrives once the
// file is closed, with the action the program has chosen for it.
//
// A front that wants to act on them itself between files (finish the file,
// then quit) may hold them over a longer stretch with an object of its own
// and ask HeldSignalPending() between files; holds nest. The object holds
// nothing until Hold() and lets go at Release() or when it goes.
//
// The mask is the calling thread's: a program with threads of its own must
// hold the signals in those threads too (or before it starts them). A hold
// made while the same thread holds them already changes nothing and costs
// nothing; the first hold of a thread must be let go by that thread.
class SignalHold
{
public:
    SignalHold() = default;
    ~SignalHold() { Release(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // One pthread_sigmask call each; Release without Hold does nothing.
    void Hold() noexcept;
    void Release() noexcept;

private:
    bool m_held = false;
    // Made inside another hold of the same thread: it changed nothing, and
    // its release changes nothing (the outer hold must outlive it, and may
    // be let go by another thread only once it has).
    bool m_inner = false;
    sigset_t m_previous{};
};

// The signals held.
const sigset_t& HeldSignals() noexcept;

// Whether one of the held signals has come and waits for the hold to end.
bool HeldSignalPending() noexcept;
