#include "desktop/qt/FileLockDialog.h"

#include "core/Interruptions.h"
#include "desktop/AppNames.h"
#include "desktop/DesktopMessages.h"
#include "desktop/DialogTemplate.h"
#include "desktop/ShownName.h"
#include "desktop/qt/AboutBox.h"
#include "desktop/qt/CoreText.h"
#include "desktop/qt/FailureGuard.h"
#include "desktop/qt/LocalNames.h"
#include "desktop/qt/MessageBox.h"
#include "desktop/qt/ProgramIcon.h"
#include "desktop/qt/Settings.h"
#include "desktop/qt/WinApp.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The About entry's text (string IDS_ABOUT_MENU); an empty text means no entry.
const char* const kAboutMenuText = LoadResourceString(IDS_ABOUT_MENU);

// The field's style, with an asterisk for each character of a masked text.
class AsteriskStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A masked field shows asterisks, not the style's bullets; otherwise it
// looks as the application's style draws it. The field owns its style.
void ShowAsterisks(QLineEdit* field)
{
    auto* style = new AsteriskStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(field);
    field->setStyle(style);
}

// The local files among a drag's URLs, their paths as bytes (LocalNames.h),
// read from the list as the source wrote it.
std::vector<std::string> LocalFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    return LocalPathsOfUriList(data->data(QStringLiteral("text/uri-list")));
}

// The paths as they are meant (ExactPath); each that cannot be told is
// reported, named as well as it can be, and left out.
std::vector<std::string> ExactPaths(std::vector<std::string> paths)
{
    std::vector<std::string> exact;
    exact.reserve(paths.size());
    for (std::string& path : paths) {
        if (std::optional<std::string> taken = ExactPath(path))
            exact.push_back(std::move(*taken));
        else
            AfxMessageBox(FromCoreText(DesktopMessages::NameNotExactText(ShownName(path))), MB_OK);
    }
    return exact;
}

} // namespace

CFileLockDialog::CFileLockDialog(QWidget* parent)
    : CDialog(IDD_MAIN, parent)
    , MainDialogModel(MakePort())
{
    CreateFromTemplate();
    m_encrypt = qobject_cast<QPushButton*>(GetDlgItem(IDC_ENCRYPT));
    auto* exitButton = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL));
    auto* decrypt = qobject_cast<QPushButton*>(GetDlgItem(IDC_DECRYPT));
    auto* help = qobject_cast<QPushButton*>(GetDlgItem(IDC_HELPBTN));

    m_editKey = qobject_cast<QLineEdit*>(GetDlgItem(IDC_KEY));
    ShowAsterisks(m_editKey);
    m_editKey->setMaxLength(std::numeric_limits<int>::max()); // no limit of ours
    // The template's one label names the field: a screen reader announces
    // the field by it.
    findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->setBuddy(m_editKey);
    m_handedFiles = qobject_cast<QLabel*>(GetDlgItem(IDC_HANDED_FILES));

    // A file manager offers files as URLs and their paths as text, which the
    // key field would take: files go to the dialog wherever they are dropped.
    setAcceptDrops(true);
    m_editKey->installEventFilter(this);

    // The message table.
    connect(m_encrypt, &QPushButton::clicked, this, [this] { RunCommand([this] { OnEncrypt(); }); });
    connect(decrypt, &QPushButton::clicked, this, [this] { RunCommand([this] { OnDecrypt(); }); });
    connect(help, &QPushButton::clicked, this, [this] { RunCommand([this] { OnHelpButton(); }); });
    connect(exitButton, &QPushButton::clicked, this, [this] { RunCommand([this] { reject(); }); });
    connect(m_editKey, &QLineEdit::textChanged, this, [this] { RunCommand([this] { OnChangeKey(); }); });

    setAccessibleDescription(FromCoreText(DesktopMessages::kDialogDescription));
    FitUnitToTexts();
    OnInitDialog();
}

bool CFileLockDialog::OnInitDialog()
{
    const QString key = ReadDefaultKey();
    RunCommand([&] { OpenKeyField([&] { m_editKey->setText(key); }); });

    // The first enabled tab stop takes the focus.
    QWidget* first = m_encrypt->isEnabled() ? static_cast<QWidget*>(m_encrypt) : GetDlgItem(IDCANCEL);
    first->setFocus(Qt::TabFocusReason);
    return true;
}

bool CFileLockDialog::event(QEvent* event)
{
    // The icon becomes the window's once the dialog has first been painted:
    // reading all its sizes would hold the first paint back by several
    // milliseconds, and the icon follows right after it.
    if (event->type() == QEvent::Paint && !m_iconRequested) {
        m_iconRequested = true;
        QTimer::singleShot(0, this, [this] {
            m_hIcon = LoadProgramIcon();
            setWindowIcon(m_hIcon);
        });
    }
    return CDialog::event(event);
}

DesktopPort CFileLockDialog::MakePort()
{
    DesktopPort port = ApplicationPort();
    port.chooseFiles = [this] {
        const ChosenFiles chosen = m_chooseFiles(this);
        std::vector<std::string> paths;
        paths.reserve(static_cast<std::size_t>(chosen.urls.size()));
        for (const QUrl& url : chosen.urls)
            if (std::optional<std::string> path = LocalPathOf(url))
                paths.push_back(std::move(*path));
        std::vector<std::string> exact = ExactPaths(paths);
        // The list names a file by its bytes, or by the text the chooser gave.
        paths.insert(paths.end(), exact.begin(), exact.end());
        m_recentFiles.Forget(paths);
        return exact;
    };
    port.readKeyField = [this] { return std::optional<std::string>(ToCoreText(m_editKey->text())); };
    port.showProgress = [this](std::size_t done, std::size_t total) { m_progress.Show(done, total); };
    port.progressCancelled = [this] { return m_progress.Cancelled(); };
    port.closeProgress = [this] { m_progress.Close(); };
    // A signal is noted on a thread of its own (core/Interruptions.h); a
    // batch asks for it between two chunks, also where it takes no events.
    port.endRequested = EndRequested;
    // Every event loop ends, so also a box or the chooser over the dialog.
    port.endDialog = [] { QCoreApplication::exit(0); };
    port.openAboutBox = [this] {
        CAboutBox about(this);
        about.exec();
    };
    port.showHandedFiles = [this](std::string_view text, std::string_view fullList) {
        const QString line = FromCoreText(text);
        m_handedFiles->setText(
            m_handedFiles->fontMetrics().elidedText(line, Qt::ElideRight, m_handedFiles->width()));
        // Plain text: a name may look like markup. A screen reader gets the
        // list as text, not the tooltip's markup.
        const QString list = FromCoreText(fullList);
        m_handedFiles->setToolTip(list.isEmpty() ? QString()
                                                 : Qt::convertFromPlainText(list, Qt::WhiteSpaceNoWrap));
        m_handedFiles->setAccessibleDescription(list);
        m_handedFiles->setVisible(!line.isEmpty());
    };
    port.folderSeparators = kPosixFolderSeparators;
    port.enableEncrypt = [this](bool enabled) { m_encrypt->setEnabled(enabled); };
    // The count of a folder's videos goes on from the event loop, a step at a
    // time, also under a box or the progress window.
    port.scheduleCountStep = [this] {
        QTimer::singleShot(0, this, [this] { RunCommand([this] { OnCountStep(); }); });
    };
    return port;
}

void CFileLockDialog::HandFilesOpened(std::vector<std::string> paths)
{
    m_recentFiles.Forget(paths);
    HandFiles(std::move(paths));
}

void CFileLockDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // The window menu of X11 and Wayland desktops takes no entries from the
    // program: the About entry goes into the dialog's context menu instead,
    // which is made when it is first asked for.
    const QString aboutText = QString::fromLatin1(kAboutMenuText);
    if (aboutText.isEmpty()) {
        CDialog::contextMenuEvent(event);
        return;
    }
    if (!m_contextMenu) {
        m_contextMenu = new QMenu(this);
        m_aboutAction = m_contextMenu->addAction(aboutText);
    }
    event->accept();
    QAction* chosen = m_contextMenu->exec(event->globalPos());
    if (chosen && chosen == m_aboutAction)
        RunCommand([this] { OnSysCommand(IDM_ABOUT); }, CommandSource::menu);
}

void CFileLockDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void CFileLockDialog::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    RunCommand([&] {
        paths = ExactPaths(std::move(paths));
        if (!paths.empty())
            HandFiles(std::move(paths));
    });
}

bool CFileLockDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Files dragged over the key field are the dialog's: the field's own
    // handlers would type their paths into it. Text is still the field's.
    const QEvent::Type type = event->type();
    if (watched == m_editKey
        && (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!LocalFiles(drop->mimeData()).empty()) {
            if (type == QEvent::Drop)
                dropEvent(drop);
            else
                drop->acceptProposedAction();
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}
