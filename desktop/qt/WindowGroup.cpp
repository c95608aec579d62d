#include "desktop/qt/WindowGroup.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// ICCCM's WM_HINTS: nine 32-bit fields, the group leader the last, present
// when the flags hold WindowGroupHint.
constexpr std::size_t kHintsFields = 9;
constexpr std::size_t kGroupField = 8;
constexpr std::uint32_t kWindowGroupHint = 1U << 6;

} // namespace

void LeaveWindowGroup(QWidget* window)
{
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());

    // The hints Qt has set (the input model among them), with the group
    // changed; Qt reads them back and keeps the group when it shows the window.
    std::array<std::uint32_t, kHintsFields> hints{};
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsFields);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32) {
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
            std::memcpy(hints.data(), xcb_get_property_value(reply), std::min(length, sizeof hints));
        }
        std::free(reply);
    }
    hints[0] |= kWindowGroupHint;
    hints[kGroupField] = id;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kHintsFields, hints.data());
    xcb_flush(connection);
}
