#include "desktop/qt/WinApp.h"

#include "desktop/qt/CoreText.h"
#include "desktop/qt/Dialog.h"
#include "desktop/qt/HelpWindow.h"
#include "desktop/qt/MessageBox.h"

#include "desktop/AppNames.h"
#include "desktop/MainDialog.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const CDialog* AsDialog(QWidget* widget)
{
    return qobject_cast<const CDialog*>(widget);
}

} // namespace

CWinApp::CWinApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // On this system only "/" separates folders.
    const AppNames names = DeriveAppNames(ToCoreText(applicationFilePath()), kPosixFolderSeparators);
    m_pszExeName = FromCoreText(names.exeName);
    // The boxes take their caption from here. The display name stays unset,
    // so that Qt adds nothing to any window title.
    setApplicationName(m_pszExeName);
}

// The help window goes before the application object's own end, as a
// window must.
CWinApp::~CWinApp() = default;

CHelpWindow& CWinApp::EnsureHelpWindow()
{
    if (!m_helpWindow)
        m_helpWindow = std::make_unique<CHelpWindow>();
    return *m_helpWindow;
}

void CWinApp::OnHelp()
{
    // The help context of the dialog the user is in.
    const CDialog* dialog = AsDialog(QApplication::activeModalWidget());
    if (!dialog)
        dialog = AsDialog(QApplication::activeWindow());
    if (!dialog)
        dialog = AsDialog(m_pMainWnd);
    ::OnHelp(ApplicationPort(), ToCoreText(m_pszHelpFilePath), dialog ? dialog->GetTemplateId() : 0);
}

DesktopPort ApplicationPort()
{
    DesktopPort port;
    port.showBox = [](std::string_view text) { AfxMessageBox(FromCoreText(text), MB_OK); };
    port.openHelp = [](std::string_view page, std::string_view anchor) {
        const CWinApp* app = AfxGetApp();
        return app && app->m_helpLauncher && app->m_helpLauncher(FromCoreText(page), FromCoreText(anchor));
    };
    return port;
}

QUrl HelpPageUrl(const QString& page, const QString& anchor)
{
    const QFileInfo file(page);
    if (!file.isFile() || !file.isReadable())
        return {};
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

bool OpenHelpPage(const QString& page, const QString& anchor)
{
    const QUrl url = HelpPageUrl(page, anchor);
    CWinApp* app = AfxGetApp();
    if (url.isEmpty() || !app)
        return false;
    app->EnsureHelpWindow().ShowPage(url);
    return true;
}

CWinApp* AfxGetApp()
{
    return qobject_cast<CWinApp*>(QCoreApplication::instance());
}
