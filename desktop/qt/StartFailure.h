#pragma once

// While one lives (around the making of the application object): a start
// that Qt cannot go on from, above all no display to connect to (started
// outside a desktop session, DISPLAY and WAYLAND_DISPLAY unset), ends the
// program with Qt's reason, a line that says what it needs
// (DesktopMessages::kNoDisplay), and exit status 1, instead of Qt's abort (a
// core dump's status, 134). Qt's other messages go where they went before.
class StartFailureGuard
{
public:
    StartFailureGuard();
    ~StartFailureGuard();
    StartFailureGuard(const StartFailureGuard&) = delete;
    StartFailureGuard& operator=(const StartFailureGuard&) = delete;
};
