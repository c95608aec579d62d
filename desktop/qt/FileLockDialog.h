#pragma once

#include "desktop/MainDialog.h"
#include "desktop/qt/BatchProgress.h"
#include "desktop/qt/Dialog.h"
#include "desktop/qt/FileChooser.h"
#include "desktop/qt/RecentFiles.h"

#include <QIcon>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The main dialog: a masked key field and the buttons Encrypt, Decrypt, Help
// and Exit, and under the key group the line that names the files handed to
// the program (HandFiles; local files dropped onto the dialog are handed to
// it the same way). Its rules, and the handlers OnEncrypt, OnDecrypt, RunBatch,
// ReadKey, OnHelpButton and OnSysCommand (the About entry of the context
// menu), are the shared model's (desktop/MainDialog.h), which reaches the
// widgets through the port this dialog fills. The key's bytes are the
// field's text in the locale's encoding.
class CFileLockDialog : public CDialog, public MainDialogModel
{
    Q_OBJECT
public:
    explicit CFileLockDialog(QWidget* parent = nullptr);

    // Files the program was opened with (its command line; a file manager's
    // "Open With"): handed to the dialog (HandFiles), and taken out of the
    // recently used list, where a file manager may have put them.
    void HandFilesOpened(std::vector<std::string> paths);

    QLineEdit* m_editKey = nullptr;
    // The line naming the handed files, cut with "..." where it is too long;
    // hidden while there are none.
    QLabel* m_handedFiles = nullptr;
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
    // Local files dragged onto the dialog, the key field too, are handed to it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_encrypt = nullptr;
    // Stands in for the window menu, which X11 and Wayland keep to
    // themselves; made when first asked for.
    QMenu* m_contextMenu = nullptr;
    QAction* m_aboutAction = nullptr;
    bool m_iconRequested = false;
    // A long batch's progress window, made when the batch first asks for it.
    BatchProgress m_progress{this};
    // Takes the chosen files out of the desktop's recently used list, which
    // the GTK chooser adds them to, whichever chooser ran.
    RecentFilesKeeper m_recentFiles;

    // The port of the dialog's rules: the chooser, the key field, the boxes,
    // the progress window and the About box of this dialog.
    DesktopPort MakePort();
};
