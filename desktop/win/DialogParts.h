#pragma once

// What the files of CDialog (desktop/win/Dialog.h) share among themselves:
// the modal loop (Dialog.cpp), the icons' sizes (DialogIcons.cpp), the
// fitting of the texts (DialogTextFit.cpp) and the changes of scale
// (DialogScale.cpp).

#include <windows.h>

#include <utility>
#include <vector>

bool IsStatic(HWND control);
bool IsIcon(HWND control);

// While one lives, around the making of a dialog's window on this thread:
// each icon control made is kept in rooms with the size its template gave
// it (DialogIcons.cpp).
class IconRoomsWatch
{
public:
    explicit IconRoomsWatch(std::vector<std::pair<HWND, SIZE>>& rooms);
    ~IconRoomsWatch();
    IconRoomsWatch(const IconRoomsWatch&) = delete;
    IconRoomsWatch& operator=(const IconRoomsWatch&) = delete;

private:
    std::vector<std::pair<HWND, SIZE>>* m_outer;
    HHOOK m_hook;
};

// Windows 10 1703 and later would rescale a dialog of its own on a change of
// scale, from its current layout; the dialog does it itself, from its
// template's (CDialog::ChangeDpi).
void LeaveTheScaleToTheDialog(HWND window);
