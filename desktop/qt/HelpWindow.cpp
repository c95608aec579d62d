#include "desktop/qt/HelpWindow.h"

#include "desktop/DesktopMessages.h"
#include "desktop/qt/CoreText.h"
#include "desktop/qt/ProgramIcon.h"
#include "desktop/qt/WindowGroup.h"

#include <QApplication>

#include <QFontMetrics>
#include <QHideEvent>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Qt's rich text shows a quotation (<q>) without its quotation marks, and
// the page quotes the labels of the dialogs that way: the marks are put in.
class CHelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource)
            return resource;
        QString html = resource.typeId() == QMetaType::QByteArray ? QString::fromUtf8(resource.toByteArray())
                                                                  : resource.toString();
        html.replace(QLatin1String("<q>"), QStringLiteral("<q>\u201C"))
            .replace(QLatin1String("</q>"), QStringLiteral("\u201D</q>"));
        return html;
    }
};

// The caption until the page names itself (its <title>).
QString DefaultTitle()
{
    return FromCoreText(DesktopMessages::kHelpTitle);
}

} // namespace

CHelpWindow::CHelpWindow()
    : m_browser(new CHelpBrowser(this))
{
    setWindowTitle(DefaultTitle());
    setWindowIcon(LoadProgramIcon());

    // Qt opens only the links that leave the page's own files in the
    // desktop's handler for them; the rest it follows here.
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    setFocusProxy(m_browser);

    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? DefaultTitle() : title);
    });
    // Escape, Ctrl+W and the desktop's own keys for closing a window, each
    // once: a key bound twice would be ambiguous and do nothing.
    QList<QKeySequence> closeKeys = {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Close)) {
        if (!closeKeys.contains(keys))
            closeKeys << keys;
    }
    auto* close = new QShortcut(this);
    close->setKeys(closeKeys);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // About 80 characters of the page's text by 36 lines, within the screen.
    const QFontMetrics metrics(m_browser->font());
    QSize size(metrics.averageCharWidth() * 84, metrics.lineSpacing() * 36);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

void CHelpWindow::ShowPage(const QUrl& url)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != this)
        m_returnTo = active;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        LeaveWindowGroup(this);
    show();
    // The same page at another section is not read again, only scrolled.
    m_browser->setSource(url);
    raise();
    activateWindow();
}

void CHelpWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed while the user was in it: back to the window F1 was pressed in,
    // not to whichever window the window manager picks (another program's).
    if (QApplication::activeWindow() == this && m_returnTo && m_returnTo->isVisible()
        && !event->spontaneous())
        m_returnTo->activateWindow();
}
