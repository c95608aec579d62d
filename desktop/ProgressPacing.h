#pragma once

#include <chrono>

// When a long batch's progress window comes up and how often it is brought
// up to date between two chunks of files: by default after a second of work, then at
// most 20 times a second, however fast the files go, so that a fast batch
// costs no repaint per file.
struct ProgressTiming {
    std::chrono::steady_clock::duration showAfter = std::chrono::seconds(1);
    std::chrono::steady_clock::duration updateEvery = std::chrono::milliseconds(50);
};

// The pacing of one batch's progress window. Only the program's own work
// counts: the time a box waits for the user (between Pause and Resume) does
// not.
class ProgressPacing
{
public:
    using Clock = std::chrono::steady_clock;

    ProgressPacing(Clock::time_point start, ProgressTiming timing);

    // Between two chunks: whether the window is due now, to come up (the
    // first time) or to be brought up to date.
    bool Due(Clock::time_point now);
    bool Shown() const { return m_shown; }

    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);

private:
    ProgressTiming m_timing;
    Clock::time_point m_start; // moved on by every pause, so that now - m_start is the work done
    Clock::duration m_lastUpdate{};
    Clock::time_point m_pausedAt{};
    bool m_paused = false;
    bool m_shown = false;
};
