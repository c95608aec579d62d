#pragma once

class QObject;

// Ctrl-C, Ctrl-\, Ctrl-Z, a hang-up and SIGTERM (the signals the core holds
// while it changes a file, core/posix/SignalHold.h) in a program whose
// toolkit starts threads of its own: a signal sent to the process may be
// taken by any thread that does not hold it back, and would end the program,
// or stop it holding a lease, while the batch is in the middle of a file.
// So every thread holds them, and one thread of the program's own waits for
// them and hands them on to the main thread, which acts on them only when no
// file is open: at an ending signal, the program finishes the files in hand,
// closes, and dies of the signal; at Ctrl-Z it stops between two chunks of
// files, and goes on when continued.

// Holds the signals in the calling thread, so in every thread started after
// it, and starts the thread that waits for them. To be called first in
// main(), before any other thread is started. A signal the parent had set to
// be ignored (nohup, trap "") is left alone and stays ignored.
void WatchSignals();

// While one lives, a signal that comes is acted on in the thread of app (the
// application object): an ending one ends every event loop there, a stop
// stops the program. A signal that came before is acted on now.
class SignalsReachApplication
{
public:
    explicit SignalsReachApplication(QObject* app);
    ~SignalsReachApplication();
    SignalsReachApplication(const SignalsReachApplication&) = delete;
    SignalsReachApplication& operator=(const SignalsReachApplication&) = delete;
};

// Between two chunks of a batch's files, in the main thread: stops the program here
// if a stop has come (and returns once it is continued), then says whether
// an ending signal has come, and so the batch is to end.
bool EndSignalled();

// When the program has closed: dies of the ending signal that came, as if it
// had never been held, so that the parent sees what ended the program.
// Returns only when none came.
void EndAsSignalled();
