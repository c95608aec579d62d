#pragma once

#include "Sdk.h"
#include "SignalHoldObject.h"

// What a user or a session sends a console program to end it: Ctrl+C,
// Ctrl+Break, the console window's close, logoff and shutdown (the console's
// control events, Windows' signals). While a file is changed they wait, so
// that the file is changed whole or not at all: CFile holds them from its
// open to its close, and whatever came meanwhile is acted on once the file
// is closed: the program ends as the system would have ended it, with
// STATUS_CONTROL_C_EXIT. Outside a hold they take their usual course.
//
// A front that wants to act on them itself between files may have them
// handed over when the file is closed (SetHeldSignalAction), or hold them
// over a longer stretch with an object of its own and ask
// HeldSignalPending() between files; holds nest, and the last one to go
// acts.
//
// The console's close, logoff and shutdown give the program a few seconds
// at most: the system's thread that brings them waits in the handler until
// the hold ends, then the program ends. A program that is no console
// program gets none of these events. The object that holds them:
// SignalHoldObject.h.

// Whether one of the events has come and waits for the hold to end.
bool HeldSignalPending() noexcept;

// What the end of the last hold does with an event that came during it, in
// place of ending the program: a front that acts on the events itself
// notes it here (nullptr: end the program again).
void SetHeldSignalAction(void (*action)(DWORD event)) noexcept;
