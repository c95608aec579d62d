#pragma once

// The requests to end or stop the program that SignalHold holds back while a
// file is changed (core/SignalHold.h), taken over by a program that works
// through many files: from CatchInterruptions() or WatchInterruptions() on
// they are noted, not acted on, and the program acts on them between files,
// when it holds none (EndRequested). The first request to end decides how
// the program ends (EndAsRequested). A request that the program's parent set
// to be ignored (nohup, trap "") stays ignored.
//
// On Linux SIGINT, SIGQUIT, SIGHUP and SIGTERM ask the program to end and
// SIGTSTP to stop. On Windows Ctrl+C and Ctrl+Break ask it to end, also when
// they come during a file (the end of the hold hands them over); the
// console's close, logoff and shutdown are not taken over: they end the
// program as usual once the file in hand is whole (the system would not wait
// for long anyway).

// For a program whose threads are all its own (quorvel-cli): a handler notes
// each request, in whichever thread does not hold it back.
void CatchInterruptions();

// For a program whose toolkit starts threads of its own, one of which might
// take a signal in the middle of a file (the Linux desktop program): holds
// the signals in the calling thread, and so in every thread started after
// it, and starts one thread that waits for them and notes them. To be called
// first in main(), before any other thread is started. On Windows the same
// as CatchInterruptions: the system brings the events on a thread of its
// own.
void WatchInterruptions();

// After WatchInterruptions: while heard is set (nullptr: none), it is called
// on the thread that noted a request, after each one, and at once when one
// came before. It must only hand the news on (to an event loop), never act
// on it; once this returns with nullptr, heard is called no more.
void HearInterruptions(void (*heard)());

// Between files: acts on a stop that came (the program stops here, holding
// nothing, and this returns once it is continued), then says whether a
// request to end has come, and so the run must end now.
bool EndRequested();

// Ends the program as the request to end would have, now that the files are
// as they should be and everything has been said: on Linux it dies of the
// signal as if it had never been caught, so that the shell and the scripts
// that ran it see what ended it; on Windows it returns the exit status the
// system's own handling gives (STATUS_CONTROL_C_EXIT). Returns 0 when no
// request to end came.
int EndAsRequested();
