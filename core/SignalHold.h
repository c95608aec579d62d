#pragma once

// The requests to end or stop a program that a user or a session sends it:
// on Linux the signals Ctrl-C (SIGINT), Ctrl-\ (SIGQUIT), Ctrl-Z (SIGTSTP), a
// hang-up (SIGHUP) and kill's default (SIGTERM); on Windows the console's
// control events Ctrl+C, Ctrl+Break, the console window's close, logoff and
// shutdown. While a file is changed they wait, so that the file is changed
// whole or not at all and no stop ever holds it: CFile holds them from its
// open to its close, and whatever came meanwhile is acted on once the last
// hold ends, as the program has chosen (core/Interruptions.h), else as the
// system would have acted on it (the program ends, or stops). Outside a hold
// they take their course at once.
//
// A caller may hold them over a longer stretch with an object of its own
// (the batch engine holds them over each chunk of files); holds nest. The
// object holds nothing until Hold() and lets go at Release() or when it goes.
//
// On Linux the hold is the calling thread's signal mask: a program with
// threads of its own must hold the signals in those threads too (or before
// it starts them). A hold made inside another hold of the same thread
// changes nothing and costs nothing, and one made where the signals are held
// already (in a thread started under a hold) keeps nothing back of its own:
// either may be let go by any thread. The hold that kept them back must be
// let go by its own thread. On Windows the console's close, logoff and shutdown give
// the program a few seconds at most: the system's thread that brings them
// waits until the last hold ends, then the program ends. A Windows program
// that is no console program gets none of these events.
class SignalHold
{
public:
    SignalHold() = default;
    ~SignalHold() { Release(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // Release without Hold does nothing.
    void Hold() noexcept;
    void Release() noexcept;

private:
    // What Hold() did, for Release() to undo: nothing yet, a hold, or (on
    // Linux) a hold that found the signals held already, which changed
    // nothing, and whose release changes nothing (the outer hold must
    // outlive it).
    enum class Held : unsigned char { no, yes, already };
    Held m_held = Held::no;
    // On Linux: the signals this hold kept back, one bit each, which its
    // release lets through again.
    unsigned char m_keptBack = 0;
};
