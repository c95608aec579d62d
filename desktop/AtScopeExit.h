#pragma once

#include <utility>

// Runs a call when it leaves its scope, also on a failure's way out: the
// application's main window forgotten when its dialog has run, the running
// batch's pacing when the batch is over, the program's end after a batch.
// The call must not throw.
template <typename Call>
class AtScopeExit
{
public:
    explicit AtScopeExit(Call call)
        : m_call(std::move(call))
    {
    }
    ~AtScopeExit() { m_call(); }
    AtScopeExit(const AtScopeExit&) = delete;
    AtScopeExit& operator=(const AtScopeExit&) = delete;

private:
    Call m_call;
};
