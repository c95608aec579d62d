#pragma once

#include "desktop/MainDialog.h"
#include "desktop/win/Dialog.h"
#include "desktop/win/FileChooser.h"

#include <shellapi.h>

// The main dialog (IDD_MAIN): a masked key field and the buttons Encrypt,
// Decrypt, Help and Exit, the About entry in the system menu, and under the
// key group the line naming the files handed to the program (HandFiles;
// files dropped onto the dialog are handed to it the same way). Its rules, and
// the handlers OnEncrypt, OnDecrypt, RunBatch, ReadKey and OnHelpButton, are
// the shared model's (desktop/MainDialog.h), which reaches the controls
// through the port this dialog fills. The key's bytes are the field's text
// in the system's ANSI code page; a character that page lacks is no key.
class CFileLockDialog : public CDialog, public MainDialogModel
{
public:
    explicit CFileLockDialog(HWND parent = nullptr);

    // A system command: the About entry (IDM_ABOUT, low 4 bits ignored) opens
    // the About box. Returns whether it handled the command.
    bool OnSysCommand(WPARAM id);
    // Paints the icon while the window is minimised; returns whether it did.
    bool OnPaint();
    // Files dropped onto the dialog: handed to it as its next batch.
    void OnDropFiles(HDROP drop);

    HICON m_hIcon = nullptr;      // the program icon at the large icon size
    HICON m_hSmallIcon = nullptr; // and at the small one, for the caption
    // How the batch asks for files: the open-file chooser; replaceable, for tests.
    ChooseFiles m_chooseFiles = ChooseFilesInDialog;
    // The tooltip of the line of handed files: their full paths.
    HWND m_handedFilesTip = nullptr;

protected:
    // Adds the About entry, sets the icons, fills the key field from DefaultKey,
    // takes dropped files and shows the line of files handed before.
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    // The port of the dialog's rules: the chooser, the key field, the boxes
    // and the About box of this dialog.
    DesktopPort MakePort();
};

// Where the minimised window draws its icon: half the room left around it,
// rounded toward zero, in each direction.
POINT MinimisedIconPosition(const RECT& client, int iconWidth, int iconHeight);
