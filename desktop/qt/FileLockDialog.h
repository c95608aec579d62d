#pragma once

#include "desktop/qt/BatchCommands.h"
#include "desktop/qt/Dialog.h"

#include <QIcon>

#include <string>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

// The main dialog: a masked key field and the buttons Encrypt, Decrypt, Help
// and Exit. Encrypt is enabled exactly while the field holds 8 bytes.
class CFileLockDialog : public CDialog
{
    Q_OBJECT
public:
    explicit CFileLockDialog(QWidget* parent = nullptr);

    // Lets the user choose files (m_chooseFiles) and walks them with operation
    // (WalkFiles), reading the key from the field for each file.
    void RunBatch(const FileOperation& operation);

    // The key as the batch hands it on: the field's text in the locale's
    // encoding, at most its first 8 bytes.
    std::string ReadKey() const;

    void OnEncrypt();
    void OnDecrypt();
    void OnChangeKey();
    void OnHelpButton();
    // A window-menu command: the About entry (IDM_ABOUT, low 4 bits ignored)
    // opens the About box. Returns whether it handled the command.
    bool OnSysCommand(unsigned id);

    QLineEdit* m_editKey = nullptr;
    // The program icon at every size; the window's icon from right after the
    // dialog's first paint.
    QIcon m_hIcon;
    // How the batch asks for files: the open-file chooser; replaceable, for tests.
    ChooseFiles m_chooseFiles = ChooseFilesInDialog;

protected:
    // Fills the key field from DefaultKey. (The About entry stands in the
    // context menu, made on first use; the icon is set after the first paint.)
    bool OnInitDialog();
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPushButton* m_encrypt = nullptr;
    // Stands in for the window menu, which X11 and Wayland keep to
    // themselves; made when first asked for.
    QMenu* m_contextMenu = nullptr;
    QAction* m_aboutAction = nullptr;
    bool m_iconRequested = false;
};

// Whether a window-menu command number means "About": (id & 0xFFF0) == IDM_ABOUT.
bool IsAboutCommand(unsigned id);
