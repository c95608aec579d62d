#pragma once

#include <cstdint>
#include <span>

// The dialog templates and strings of the program's resource script,
// res/Quorvel.rc: the Windows program gets them from the resource compiler,
// the Linux program from these tables, which tools/rc-templates makes from
// the same script at build time. Positions and sizes are in dialog units of
// the template font.

// A control of a template: its window class ("Button", "Edit", "Static"),
// text, number and styles, and its rectangle.
struct TemplateControl {
    const char* windowClass;
    const char* text; // UTF-8; empty for an icon
    int icon;         // the icon resource a static control shows, or 0
    int id;           // -1: none
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
};

// A dialog template, with its controls in template order, which is also the
// order of their tab stops.
struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int pointSize;
    int cx, cy; // the client area
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const TemplateControl> controls;
};

// A string of the string table.
struct StringResource {
    int id;
    const char* text; // UTF-8
};

// The template with the given number (IDD_MAIN, IDD_ABOUT), or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

// The string with the given number (IDS_ABOUT_MENU); empty when there is none.
const char* LoadResourceString(int id);
