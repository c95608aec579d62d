#pragma once

#include "Sdk.h"

// What the end of the last hold (core/SignalHold.h) does with a console event
// that came during it, in place of ending the program: core/win/Interruptions.cpp
// notes it here once the program takes the events over, and a test records
// it (nullptr: end the program again).
void SetHeldSignalAction(void (*action)(DWORD event)) noexcept;
