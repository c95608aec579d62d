#pragma once

#include "ui/Dialog.h"

#include <QIcon>
#include <QStringList>

#include <functional>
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

    // One per-file operation: a path and the key (at most 8 bytes).
    using Operation = std::function<void(const std::string& path, const std::string& key)>;

    // Lets the user choose files and runs operation on each in turn.
    void RunBatch(const Operation& operation);
    // The walk over chosen paths: skips vanished paths, reads the key anew for
    // each file, shows progress when the batch takes long. A failure of the
    // operation ends the walk and leaves this function.
    void RunBatch(const Operation& operation, const QStringList& paths);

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
    QIcon m_hIcon;

protected:
    // Adds the About entry, sets the icon, fills the key field from DefaultKey.
    bool OnInitDialog();
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPushButton* m_encrypt = nullptr;
    // Stands in for the window menu, which X11 and Wayland keep to themselves.
    QMenu* m_contextMenu = nullptr;
    QAction* m_aboutAction = nullptr;
};

// Whether a window-menu command number means "About": (id & 0xFFF0) == IDM_ABOUT.
bool IsAboutCommand(unsigned id);

// Where a minimised window draws its icon: (client - icon + 1) / 2 in each
// direction, truncated toward zero.
QPoint MinimisedIconPosition(const QSize& client, const QSize& icon);
