#pragma once

// Numbers of the program's resources and controls.
inline constexpr int IDD_ABOUT = 100;      // About box
inline constexpr int IDS_ABOUT_MENU = 101; // "&About Quorvel..."
inline constexpr int IDD_MAIN = 102;       // main dialog
inline constexpr int IDI_MAIN = 128;       // program icon

inline constexpr int IDC_KEY = 1000;
inline constexpr int IDC_ENCRYPT = 1001;
inline constexpr int IDC_DECRYPT = 1002;
inline constexpr int IDC_HELPBTN = 1003;

// Window-menu command that opens the About box.
inline constexpr unsigned IDM_ABOUT = 0x0010;
