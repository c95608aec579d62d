#include "bench/gui/StartUp.h"

#include "bench/Stats.h"
#include "desktop/qt/FileLockApp.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Notes the end of the first paint of a window, then closes the modal
// dialog, which ends its run.
class FirstPaint : public QObject
{
public:
    long long at = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // The window's paint event comes first; its controls are painted
            // in the same pass, before the next turn of the event loop.
            QTimer::singleShot(0, [this] {
                at = MonotonicNs();
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

// The main dialog's widgets, at its places in pixels of a 7 x 15 font, in
// a plain QDialog: no template, icon, menu, settings or style of its own.
void RunBareDialog()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tarnwell"));
    dialog.setFixedSize(429, 141);
    const auto button = [&](const char* text, int x, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), &dialog);
        b->setGeometry(x, y, 88, 26);
        b->setAutoDefault(true);
        return b;
    };
    button("Encrypt", 329, 13)->setDefault(true);
    button("Exit", 329, 101);
    auto* field = new QLineEdit(&dialog);
    field->setGeometry(37, 68, 143, 24);
    field->setEchoMode(QLineEdit::Password);
    field->setText(QStringLiteral("brisonet"));
    auto* label = new QLabel(QStringLiteral("Key (8 characters):"), &dialog);
    label->setGeometry(39, 45, 143, 17);
    button("Decrypt", 329, 41);
    button("Help", 329, 71);
    auto* group = new QGroupBox(QStringLiteral("Enter password as a key"), &dialog);
    group->setGeometry(12, 28, 228, 84);
    dialog.exec();
}

// Starts a child of the given kind and returns its first paint, in seconds
// after the moment just before it was started.
double TimeOneStart(const std::string& self, StartKind kind)
{
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    std::string program = self, option = kChildOption;
    std::string value = kind == StartKind::program ? kChildProgram : kChildBare;
    char* argv[] = {program.data(), option.data(), value.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const long long start = MonotonicNs();
    const int error = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (error != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + self + ": " + std::strerror(error));
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const long long painted = std::atoll(text.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || painted <= start)
        throw std::runtime_error("a start of " + value + " failed: status " + std::to_string(status));
    return (painted - start) / 1e9;
}

} // namespace

int RunStartChild(StartKind kind, int& argc, char** argv)
{
    FirstPaint firstPaint;
    if (kind == StartKind::program) {
        CFileLockApp app(argc, argv);
        app.installEventFilter(&firstPaint);
        app.InitInstance();
    } else {
        QApplication app(argc, argv);
        app.installEventFilter(&firstPaint);
        RunBareDialog();
    }
    if (firstPaint.at == 0)
        return 1;
    std::printf("%lld\n", firstPaint.at);
    return 0;
}

bool MeasureStartUp(const std::string& self, unsigned starts, const std::string& configHome)
{
    // The children read no settings of the user's.
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // One of each first, not measured: the files are in the page cache then.
    TimeOneStart(self, StartKind::program);
    TimeOneStart(self, StartKind::bare);
    std::vector<double> program, bare;
    for (unsigned i = 0; i < starts; ++i) {
        if (i % 2 == 0) {
            program.push_back(TimeOneStart(self, StartKind::program));
            bare.push_back(TimeOneStart(self, StartKind::bare));
        } else {
            bare.push_back(TimeOneStart(self, StartKind::bare));
            program.push_back(TimeOneStart(self, StartKind::program));
        }
    }
    const double ratio = Median(program) / Median(bare);
    std::printf("\nStart-up to the first paint (%u starts each, on the %s platform):\n", starts,
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
    std::printf("  Quorvel's main dialog     %8.1f ms\n", Median(program) * 1e3);
    std::printf("  bare QDialog, same widgets %7.1f ms\n", Median(bare) * 1e3);
    std::printf("  ratio %.3f (target <= 1.05: %s)\n", ratio, ratio <= 1.05 ? "met" : "NOT MET");
    return ratio <= 1.05;
}
