#include "desktop/qt/WinApp.h"

#include "desktop/qt/AppNames.h"
#include "desktop/qt/CoreText.h"
#include "desktop/qt/Dialog.h"
#include "desktop/qt/MessageBox.h"

#include "desktop/DesktopMessages.h"

#include <QDesktopServices>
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
    m_helpLauncher = [this](const QString& helpFile, unsigned topic) {
        const auto anchor = m_helpTopics.find(topic);
        return OpenHelpPage(helpFile, anchor != m_helpTopics.end() ? anchor->second : QString());
    };
    const AppNames names = DeriveAppNames(applicationFilePath());
    m_pszExeName = FromCoreText(names.exeName);
    m_pszHelpFilePath = FromCoreText(names.helpFilePath);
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
        AfxMessageBox(FromCoreText(DesktopMessages::kFailedToLaunchHelp));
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
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

CWinApp* AfxGetApp()
{
    return qobject_cast<CWinApp*>(QCoreApplication::instance());
}
