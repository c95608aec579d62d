/*
 * Times progress updates by work done, leaving out paused time.
 */
#include "desktop/ProgressPacing.h"

ProgressPacing::ProgressPacing(Clock::time_point start, ProgressTiming timing)
    : m_timing(timing)
    , m_start(start)
{
}

bool ProgressPacing::Due(Clock::time_point now)
{
    const Clock::duration worked = now - m_start;
    if (m_shown ? worked - m_lastUpdate < m_timing.updateEvery : worked < m_timing.showAfter)
        return false;
    m_shown = true;
    m_lastUpdate = worked;
    return true;
}

void ProgressPacing::Pause(Clock::time_point now)
{
    if (m_paused)
        return;
    m_paused = true;
    m_pausedAt = now;
}

void ProgressPacing::Resume(Clock::time_point now)
{
    if (!m_paused)
        return;
    m_paused = false;
    // Shifting the start keeps m_lastUpdate valid: started at 0 s, paused from 2 s to 10 s, at 11
    // s worked is 3 s.
    m_start += now - m_pausedAt;
}
