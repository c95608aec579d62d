#include "app/FileLockApp.h"

#include "app/MessageBox.h"
#include "core/Messages.h"
#include "res/resource.h"
#include "ui/Dialog.h"
#include "ui/FileLockDialog.h"

#include <QDesktopServices>
#include <QUrl>

// The icon and other resources live in the static GUI library; pull them in.
static void InitResources()
{
    Q_INIT_RESOURCE(resources);
}

AppNames DeriveAppNames(const QString& executablePath)
{
    // On this system only "/" separates folders; "\" and ":" are ordinary
    // characters of a file name.
    const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
    const QString fileName = executablePath.mid(nameStart);
    // The extension is everything from the name's last "."; a name without
    // one (or whose only "." leads it, as in a hidden file) is taken whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;

    AppNames names;
    names.exeName = hasExtension ? fileName.left(dot) : fileName;
    names.appTitle = names.exeName;
    names.helpFilePath = (hasExtension ? executablePath.left(nameStart + dot) : executablePath)
                         + QStringLiteral(".HLP");
    return names;
}

namespace {

// Opens the help file with the desktop's handler for it; the topic travels
// as the URL fragment "topic=N" for a viewer that understands it.
bool OpenHelpWithDesktop(const QString& helpFile, unsigned topic)
{
    QUrl url = QUrl::fromLocalFile(helpFile);
    url.setFragment(QStringLiteral("topic=%1").arg(topic));
    return QDesktopServices::openUrl(url);
}

const CDialog* AsDialog(QWidget* widget)
{
    return qobject_cast<const CDialog*>(widget);
}

} // namespace

CFileLockApp::CFileLockApp(int& argc, char** argv)
    : QApplication(argc, argv), m_helpLauncher(OpenHelpWithDesktop)
{
    InitResources();
    const AppNames names = DeriveAppNames(applicationFilePath());
    m_pszExeName = names.exeName;
    m_pszAppName = names.appTitle;
    m_pszHelpFilePath = names.helpFilePath;
    // The boxes take their caption from here. The display name stays unset,
    // so that Qt adds nothing to any window title.
    setApplicationName(m_pszAppName);
}

bool CFileLockApp::InitInstance()
{
    CFileLockDialog dialog;
    m_pMainWnd = &dialog;
    dialog.exec();
    m_pMainWnd = nullptr;
    return false;
}

void CFileLockApp::OnHelp()
{
    // The help context of the dialog the user is in.
    const CDialog* dialog = AsDialog(QApplication::activeModalWidget());
    if (!dialog)
        dialog = AsDialog(QApplication::activeWindow());
    if (!dialog)
        dialog = AsDialog(m_pMainWnd);
    const unsigned topic = dialog ? HID_BASE_RESOURCE + static_cast<unsigned>(dialog->GetTemplateId()) : 0;

    if (!m_helpLauncher || !m_helpLauncher(m_pszHelpFilePath, topic)) {
        const std::string_view text = Messages::kFailedToLaunchHelp;
        AfxMessageBox(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
}

CFileLockApp* AfxGetApp()
{
    return qobject_cast<CFileLockApp*>(QCoreApplication::instance());
}
