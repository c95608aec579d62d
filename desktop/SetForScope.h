#pragma once

// Points slot at an object for as long as this lives, and at nothing again
// when it goes, also when a failure leaves the scope: the application's main
// window while its dialog runs, the running batch while it runs.
template <typename T>
class SetForScope
{
public:
    SetForScope(T*& slot, T* value)
        : m_slot(slot)
    {
        m_slot = value;
    }
    ~SetForScope() { m_slot = nullptr; }
    SetForScope(const SetForScope&) = delete;
    SetForScope& operator=(const SetForScope&) = delete;

private:
    T*& m_slot;
};
