#pragma once

class CFileLockDialog;

// Ctrl-C, Ctrl-\, Ctrl-Z, a hang-up and SIGTERM in the Linux desktop program:
// the program holds them in every thread and one thread of its own notes
// them (WatchInterruptions, core/Interruptions.h, called first in main()).
// While one of these lives, what is noted reaches the dialog in its own
// thread, between its events, where no file is held (a batch takes events
// only between two chunks of files): a stop stops the program there, and it
// goes on once continued; a request to end is the dialog's EndProgram
// (desktop/MainDialog.h). What came before is acted on at once.
class SignalsReachDialog
{
public:
    explicit SignalsReachDialog(CFileLockDialog& dialog);
    ~SignalsReachDialog();
    SignalsReachDialog(const SignalsReachDialog&) = delete;
    SignalsReachDialog& operator=(const SignalsReachDialog&) = delete;
};
