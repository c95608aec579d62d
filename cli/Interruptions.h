#pragma once

// The signals (on Windows, the console's events) that end or stop the
// program while it works through the files. The core holds them while it
// changes a file; from CatchInterruptions() on they are noted, not acted on,
// and the run over the files acts on them between one file and the next.
// A signal that the program's parent set to be ignored stays ignored.
void CatchInterruptions();

// Acts on what came since the last call: a stop (Ctrl-Z) stops the program
// here and returns, false, once it is continued; a request to end returns
// true: the run must end now.
bool EndRequested();

// Whether a stop or a request to end has come that EndRequested() has not
// acted on yet; acts on nothing.
bool InterruptionWaiting();

// Ends the program as the request to end would have, now that the files are
// as they should be and everything has been said; on a system that cannot,
// returns the exit status to end with.
int EndAsRequested();
