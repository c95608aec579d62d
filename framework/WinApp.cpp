#include "framework/WinApp.h"

#include "framework/AppNames.h"
#include "framework/DesktopMessages.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"

#include <QDesktopServices>
#include <QUrl>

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

CWinApp::CWinApp(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_helpLauncher(OpenHelpWithDesktop)
{
    const AppNames names = DeriveAppNames(applicationFilePath());
    m_pszExeName = names.exeName;
    m_pszHelpFilePath = names.helpFilePath;
    // The boxes take their caption from here. The display name stays unset,
    // so that Qt adds nothing to any window title.
    setApplicationName(m_pszExeName);
}

void CWinApp::OnHelp()
{
    // The help context of the dialog the user is in.
    const CDialog* dialog = AsDialog(QApplication::activeModalWidget());
    if (!dialog)
        dialog = AsDialog(QApplication::activeWindow());
    if (!dialog)
        dialog = AsDialog(m_pMainWnd);
    const unsigned topic = dialog ? HID_BASE_RESOURCE + static_cast<unsigned>(dialog->GetTemplateId()) : 0;

    if (!m_helpLauncher || !m_helpLauncher(m_pszHelpFilePath, topic))
        AfxMessageBox(DesktopMessages::kFailedToLaunchHelp.toString());
}

CWinApp* AfxGetApp()
{
    return qobject_cast<CWinApp*>(QCoreApplication::instance());
}
