/*
 * Watches the thread's active window from a timer and hands each new one to a test's action. The
 * timer belongs to no window, so any message loop on the thread, a modal one included, dispatches
 * Tick, which passes control to Look on the driver in g_driver. The input helpers post messages
 * instead of sending them, so an action returns before the window reacts.
 */
#include "WindowDriver.h"

#include "core/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drivers nest: each saves the one before it in m_previous and puts it back when it goes, so they
// must be destroyed in reverse order of construction.
WindowDriver* g_driver = nullptr;

WindowSeen::Icon IconOf(HWND window)
{
    // The box's icon: the static control that shows one.
    HWND child = nullptr;
    while ((child = FindWindowExW(window, child, L"Static", nullptr)) != nullptr) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (!icon)
            continue;
        // System icons are shared, so loading one again gives the same handle and comparing
        // handles is enough.
        if (icon == LoadIconW(nullptr, IDI_HAND))
            return WindowSeen::Icon::stop;
        if (icon == LoadIconW(nullptr, IDI_EXCLAMATION))
            return WindowSeen::Icon::exclamation;
        return WindowSeen::Icon::other;
    }
    return WindowSeen::Icon::none;
}

} // namespace

std::wstring TextOf(HWND window)
{
    // Room for the terminator, which GetWindowTextW writes but leaves out of its count; the resize
    // then drops it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

WindowDriver::WindowDriver(Action action, int limit)
    : m_action(std::move(action))
    , m_limit(limit)
    , m_previous(g_driver)
{
    g_driver = this;
    m_timer = SetTimer(nullptr, 0, 10, Tick);
}

WindowDriver::~WindowDriver()
{
    KillTimer(nullptr, m_timer);
    g_driver = m_previous;
}

void CALLBACK WindowDriver::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_driver)
        g_driver->Look();
}

void WindowDriver::Look()
{
    // An action that pumps messages lets the timer fire again; that inner tick must not act.
    if (m_acting)
        return;
    const HWND active = GetActiveWindow();
    if (!active || !IsWindowVisible(active) || !IsWindowEnabled(active))
        return;
    if (std::find(m_handled.begin(), m_handled.end(), active) != m_handled.end()) {
        // A window that stays up long after it was acted on would hang the
        // test: it fails, and the window is closed.
        if (active != m_last) {
            // A different handled window, such as an owner active again after its box closed, gets
            // a fresh five seconds.
            m_last = active;
            m_since = GetTickCount64();
        } else if (GetTickCount64() - m_since > kPatienceMs) {
            ADD_FAILURE() << "a window stayed open: \"" << Narrow(TextOf(active)) << "\"";
            // Restarting the clock spaces out repeated failures, which would otherwise come with
            // every tick.
            m_since = GetTickCount64();
            PressKey(active, VK_ESCAPE);
            CloseBox(active);
        }
        return;
    }
    m_last = active;
    m_since = GetTickCount64();
    m_handled.push_back(active);
    m_acting = true;
    // With a limit of 10, the eleventh window makes the count 11 and gets Escape.
    if (++m_count <= m_limit)
        m_action(active);
    else
        PressKey(active, VK_ESCAPE);
    m_acting = false;
}

WindowSeen WindowDriver::Inspect(HWND window)
{
    WindowSeen seen;
    seen.window = window;
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    seen.className = name;
    seen.caption = TextOf(window);
    // A message box's text stands in its static control 0xFFFF.
    if (HWND text = GetDlgItem(window, 0xFFFF))
        seen.text = TextOf(text);
    seen.icon = IconOf(window);
    seen.owner = GetWindow(window, GW_OWNER);
    seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
    seen.topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return seen;
}

void WindowDriver::PressButton(HWND window, int id)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void WindowDriver::PressKey(HWND window, WORD key)
{
    // To the control with the focus, as the keyboard would.
    HWND target = GetFocus();
    // Focus outside this window must not receive its keys.
    if (!target || (target != window && !IsChild(window, target)))
        target = window;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    // Bit 30 says the key was down before, bit 31 that it is being released.
    PostMessageW(target, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

void WindowDriver::CloseBox(HWND window)
{
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

WindowDriver::Action WindowDriver::RecordAndOk(std::vector<WindowSeen>& seen)
{
    // The action keeps a reference, so seen must outlive the driver that runs it.
    return [&seen](HWND window) {
        seen.push_back(Inspect(window));
        PressButton(window, IDOK);
    };
}

HeldKey::HeldKey(BYTE key)
    : m_key(key)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[m_key] |= 0x80;
    SetKeyboardState(keys);
}

HeldKey::~HeldKey()
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // Clears only the down bit; the low bit, the toggle state, stays.
    keys[m_key] &= static_cast<BYTE>(~0x80);
    SetKeyboardState(keys);
}

bool PumpUntil(const std::function<bool()>& done)
{
    const ULONGLONG end = GetTickCount64() + 5000;
    MSG message;
    while (!done() && GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!done())
            Sleep(5);
    }
    // Asked once more, so a condition met just at the deadline still counts.
    return done();
}
