#pragma once

// The object that holds the console's control events (SignalHold.h), in a
// header of its own without Windows' headers, so that the file layer's
// state (FileState.h, under the shared core/File.h) can keep one.
class SignalHold
{
public:
    SignalHold() = default;
    ~SignalHold() { Release(); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // Release without Hold does nothing. When an event came during the
    // hold and this is the last hold, Release ends the program.
    void Hold() noexcept;
    void Release() noexcept;

private:
    bool m_held = false;
};
