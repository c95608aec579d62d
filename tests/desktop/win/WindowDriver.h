#pragma once

// A person at the program's windows, for the tests: every 10 ms it looks for
// a window of this thread that has newly become active (a message box, the
// About box, the chooser, a dialog run modally) and acts on it, from inside
// whichever modal loop is running. Actions post what a person would do
// (a button, a key); they never wait for the window. A window that stays
// active long after it was acted on fails the test and is closed, so that
// nothing hangs.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What a window shows, as read by Inspect.
struct WindowSeen {
    enum class Icon { none, stop, exclamation, other };

    HWND window = nullptr;
    std::wstring className;
    std::wstring caption;
    std::wstring text; // a message box's text
    Icon icon = Icon::none;
    HWND owner = nullptr;
    bool ownerEnabled = false;
    bool topmost = false; // system-modal boxes stay above all windows
};

class WindowDriver
{
public:
    using Action = std::function<void(HWND window)>;

    // Acts on each new active window, up to limit windows; after that it
    // closes every further one with Escape (so that nothing hangs) and the
    // test sees the count.
    explicit WindowDriver(Action action, int limit = 10);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    int Count() const { return m_count; }

    static WindowSeen Inspect(HWND window);

    // What a person does to a window.
    static void PressButton(HWND window, int id);
    static void PressKey(HWND window, WORD key);
    static void CloseBox(HWND window);
    // Records the window with Inspect into seen, then presses its OK button.
    static Action RecordAndOk(std::vector<WindowSeen>& seen);

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Look();

    // How long a window may stay active after it was acted on.
    static constexpr ULONGLONG kPatienceMs = 5000;

    Action m_action;
    int m_limit;
    int m_count = 0;
    bool m_acting = false;
    HWND m_last = nullptr; // the active window at the last look, and since when
    ULONGLONG m_since = 0;
    std::vector<HWND> m_handled;
    UINT_PTR m_timer = 0;
    WindowDriver* m_previous = nullptr;
};

// Holds Shift, Ctrl or Alt down for the keys this thread handles, as long as
// it lives (GetKeyState sees them).
class HeldKey
{
public:
    explicit HeldKey(BYTE key);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    BYTE m_key;
};

// Lets the thread's messages run until done() holds or about 5 s have passed;
// returns done().
bool PumpUntil(const std::function<bool()>& done);

// The window's text.
std::wstring TextOf(HWND window);
