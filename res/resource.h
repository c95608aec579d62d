#pragma once

// Numbers of the program's resources and controls.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,

    IDD_ABOUT = 100,       // About box
    IDS_ABOUT_MENU = 101,  // "&About Quorvel..."
    IDD_MAIN = 102,        // main dialog
    IDI_MAIN = 128,        // program icon

    IDC_KEY = 1000,
    IDC_ENCRYPT = 1001,
    IDC_DECRYPT = 1002,
    IDC_HELPBTN = 1003,
};

// Window-menu command that opens the About box.
inline constexpr unsigned IDM_ABOUT = 0x0010;
// The application's help command (F1).
inline constexpr unsigned ID_HELP = 0xE146;
// Help topics are this plus the number of the active dialog's template.
inline constexpr unsigned HID_BASE_RESOURCE = 0x20000;
