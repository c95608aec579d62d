#pragma once

// Acting on modal windows the way a person would, from inside their own
// message loops: a ModalDriver watches (every 10 ms, from whatever event loop
// is running) for a modal window (or a popup menu) to open on top of the one
// that was active when the driver was made, and then runs its action on it.
// After the timeout (10 s by default) it stops watching; check Fired().
//
//   ModalDriver esc(ModalDriver::PressKey(Qt::Key_Escape));
//   dialog.OnHelpButton();            // runs the About box's loop
//   EXPECT_TRUE(esc.Fired());
//
// With times > 1 the driver acts on that many windows, one after the other
// (each once, after the previous one has gone). To act on a window opened
// from inside another one, make the second driver inside the first's action.

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

class ModalDriver
{
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit ModalDriver(Action action, int times = 1, int timeoutMs = 10000)
        : m_action(std::move(action))
        , m_times(times)
        , m_baseline(QApplication::activeModalWidget())
        , m_timer(std::make_unique<QTimer>())
    {
        m_deadline.start();
        m_timeoutMs = timeoutMs;
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
        m_timer->start(10);
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // How many windows the action ran on.
    int Count() const { return m_count; }
    bool Fired() const { return m_count > 0; }

    // --- Actions ---------------------------------------------------------

    // The key goes to the window's focus widget (the window itself if none).
    static void SendKey(QWidget* modal, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, key, mods);
    }
    static Action PressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [key, mods](QWidget* modal) { SendKey(modal, key, mods); };
    }

    // The window system's close request, as the caption's close box sends it.
    static void CloseBox(QWidget* modal)
    {
        QCloseEvent close;
        QCoreApplication::sendEvent(modal->windowHandle(), &close);
    }

    // A mouse click on the button whose text (without '&') is text; false
    // when the window has no such button.
    static bool ClickButton(QWidget* modal, const QString& text)
    {
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && QString(button->text()).remove(QLatin1Char('&')) == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    // What a message box showed, taken before the action closes it.
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality = Qt::NonModal;
        Qt::WindowFlags flags;
        QWidget* parent = nullptr;
        bool isMessageBox = false;
    };
    static Seen Inspect(QWidget* modal)
    {
        Seen seen;
        seen.title = modal->windowTitle();
        seen.modality = modal->windowModality();
        seen.flags = modal->windowFlags();
        seen.parent = modal->parentWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.isMessageBox = true;
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
        }
        return seen;
    }
    // Records every window it acts on into seen, then presses key.
    static Action RecordAndPress(std::vector<Seen>& seen, Qt::Key key = Qt::Key_Escape)
    {
        return [&seen, key](QWidget* modal) {
            seen.push_back(Inspect(modal));
            SendKey(modal, key);
        };
    }

private:
    void Poll()
    {
        if (m_deadline.hasExpired(m_timeoutMs)) {
            m_timer->stop();
            return;
        }
        // An open popup menu stands above any modal window.
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (m_busy || !modal || modal == m_baseline || !modal->isVisible())
            return;
        if (!m_last.isNull() && modal == m_last.data())
            return; // still the window acted on last; wait for the next one
        m_busy = true;
        m_last = modal;
        ++m_count;
        if (m_count >= m_times)
            m_timer->stop();
        m_action(modal); // may run nested loops; Poll() is re-entered meanwhile
        m_busy = false;
    }

    Action m_action;
    int m_times;
    int m_count = 0;
    int m_timeoutMs;
    bool m_busy = false;
    QPointer<QWidget> m_baseline;
    QPointer<QWidget> m_last;
    QElapsedTimer m_deadline;
    std::unique_ptr<QTimer> m_timer;
};

// The top-level windows still shown; empty at the end of every test.
inline QWidgetList VisibleTopLevelWindows()
{
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.append(w);
    return shown;
}
