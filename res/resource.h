#pragma once

// Numbers of the program's resources and controls. Macros, so that the
// Windows resource compiler reads this file too (res/Quorvel.rc).
#define IDD_ABOUT 100      // About box
#define IDS_ABOUT_MENU 101 // "&About Quorvel..."
#define IDD_MAIN 102       // main dialog
#define IDI_MAIN 128       // program icon

#define IDC_KEY 1000
#define IDC_ENCRYPT 1001
#define IDC_DECRYPT 1002
#define IDC_HELPBTN 1003
#define IDC_HANDED_FILES 1004 // the line naming the files handed to the program

// Window-menu command that opens the About box.
#define IDM_ABOUT 0x0010
