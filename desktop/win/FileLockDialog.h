#pragma once

#include "desktop/FileWalk.h"
#include "desktop/win/Dialog.h"
#include "desktop/win/FileChooser.h"

#include <string>

// The main dialog (IDD_MAIN): a masked key field and the buttons Encrypt,
// Decrypt, Help and Exit, the About entry in the system menu. Encrypt is
// enabled exactly while the field holds 8 bytes in the system's ANSI code
// page.
class CFileLockDialog : public CDialog
{
public:
    explicit CFileLockDialog(HWND parent = nullptr);

    // Lets the user choose files (m_chooseFiles) and walks them with operation
    // (WalkChosenFiles), reading the key from the field for each file.
    void RunBatch(const FileOperation& operation);

    // The key as the batch hands it on: the field's text in the system's ANSI
    // code page, at most its first 8 bytes; empty when that page lacks one
    // of its characters.
    std::string ReadKey() const;

    void OnEncrypt();
    void OnDecrypt();
    void OnChangeKey();
    void OnHelpButton();
    // A system command: the About entry (IDM_ABOUT, low 4 bits ignored) opens
    // the About box. Returns whether it handled the command.
    bool OnSysCommand(WPARAM id);
    // Paints the icon while the window is minimised; returns whether it did.
    bool OnPaint();

    HICON m_hIcon = nullptr;      // the program icon at the large icon size
    HICON m_hSmallIcon = nullptr; // and at the small one, for the caption
    // How the batch asks for files: the open-file chooser; replaceable, for tests.
    ChooseFiles m_chooseFiles = ChooseFilesInDialog;

protected:
    // Adds the About entry, sets the icons, fills the key field from DefaultKey.
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
};

// Whether a system command number means "About": (id & 0xFFF0) == IDM_ABOUT.
bool IsAboutCommand(WPARAM id);

// Where the minimised window draws its icon: half the room left around it,
// rounded toward zero, in each direction.
POINT MinimisedIconPosition(const RECT& client, int iconWidth, int iconHeight);
