#include "cli/posix/TerminalPrompt.h"

#include "cli/KeySources.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Signals that end the program: the terminal is restored first.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Signals that stop it (Ctrl-Z; reading or setting the terminal from the
// background): the terminal is restored for the shell, then the program stops.
constexpr std::array kStoppingSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::size_t kHandledCount = kEndingSignals.size() + kStoppingSignals.size() + 1; // and SIGCONT

// What the signal handlers need, set before they are installed.
int g_ttyFd = -1;
termios g_savedTermios{};
termios g_quietTermios{};
struct sigaction g_stopAction = {};
std::array<int, kHandledCount> g_handled{};
std::array<struct sigaction, kHandledCount> g_previousActions{};
// Set when the program has been stopped and continued at the prompt: the
// question is asked again, with echo off again.
volatile std::sig_atomic_t g_askAgain = 0;

// Whether the terminal is ours to change: the shell has it while this
// program stands in the background.
bool InForeground()
{
    return tcgetpgrp(g_ttyFd) == getpgrp();
}

void WriteNewline()
{
    const char newline = '\n';
    [[maybe_unused]] const ssize_t ignored = write(g_ttyFd, &newline, 1);
}

// Gives the terminal back as it was, without what was typed at the prompt
// so far: a key half typed must never reach the shell that reads next.
// Only in the foreground: in the background the terminal is the shell's.
void GiveTerminalBack()
{
    if (!InForeground())
        return;
    tcflush(g_ttyFd, TCIFLUSH);
    tcsetattr(g_ttyFd, TCSANOW, &g_savedTermios);
    WriteNewline();
}

extern "C" void RestoreTerminalAndRaise(int signal)
{
    GiveTerminalBack();
    // Die of the signal as if we had never caught it: it stays blocked until
    // the handler returns, and is then delivered with its default action.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void QuietTerminalAndAskAgain(int)
{
    const int savedErrno = errno;
    // Typed while echo was on (the shell's settings): thrown away.
    if (InForeground())
        tcsetattr(g_ttyFd, TCSAFLUSH, &g_quietTermios);
    g_askAgain = 1;
    errno = savedErrno;
}

extern "C" void RestoreTerminalAndStop(int signal)
{
    const int savedErrno = errno;
    GiveTerminalBack();
    // Stop as if we had never caught it: with the default action, unblocked.
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal, &stop, nullptr);
    std::raise(signal);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    // Continued: SIGCONT's handler has switched echo off again (it does not
    // come when the system did not stop us, as in an orphaned process group).
    sigaction(signal, &g_stopAction, nullptr);
    QuietTerminalAndAskAgain(SIGCONT);
    errno = savedErrno;
}

// Installs handler for each of signals (saving what they had) and, with
// mask, keeps them out while it runs; a signal the parent set to be ignored
// (nohup, trap "") stays ignored. No SA_RESTART: a read at the prompt must
// end when the program has been stopped and continued.
template <std::size_t N>
std::size_t Install(const std::array<int, N>& signals, void (*handler)(int), const sigset_t& mask,
                    std::size_t next, struct sigaction* used = nullptr)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    if (used)
        *used = action;
    for (int signal : signals) {
        g_handled[next] = signal;
        struct sigaction& previous = g_previousActions[next++];
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
    return next;
}

void InstallHandlers()
{
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : kEndingSignals)
        sigaddset(&mask, signal);
    for (int signal : kStoppingSignals)
        sigaddset(&mask, signal);
    // SIGCONT stays open while a stop handler runs: it is what ends the stop.
    std::size_t next = Install(kStoppingSignals, RestoreTerminalAndStop, mask, 0, &g_stopAction);
    next = Install(std::array{SIGCONT}, QuietTerminalAndAskAgain, mask, next);
    sigaddset(&mask, SIGCONT);
    Install(kEndingSignals, RestoreTerminalAndRaise, mask, next);
}

void RemoveHandlers()
{
    for (std::size_t i = 0; i < kHandledCount; ++i)
        sigaction(g_handled[i], &g_previousActions[i], nullptr);
}

// Changes the terminal's settings, also when a stop and continue interrupts it.
int SetTerminal(int fd, int when, const termios& settings)
{
    int result;
    do {
        result = tcsetattr(fd, when, &settings);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Waits until the terminal has a line for us; false when the program was
// stopped and continued first, so the question must be asked again. The
// stop and continue signals are held back from the check of the flag until
// the wait has begun, so a stop between the two cannot go unnoticed.
bool WaitForInputOrAskAgain()
{
    sigset_t stopAndContinue, previous;
    sigemptyset(&stopAndContinue);
    for (int signal : kStoppingSignals)
        sigaddset(&stopAndContinue, signal);
    sigaddset(&stopAndContinue, SIGCONT);
    sigprocmask(SIG_BLOCK, &stopAndContinue, &previous);
    pollfd tty = {g_ttyFd, POLLIN, 0};
    while (!g_askAgain && ppoll(&tty, 1, nullptr, &previous) < 0 && errno == EINTR) {
    }
    const int error = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return !g_askAgain;
}

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t done = write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return; // a prompt that cannot be shown does not stop the answer
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

} // namespace

TerminalPrompt::~TerminalPrompt()
{
    Restore();
    if (m_ownsFd)
        close(m_fd);
}

std::optional<std::string> TerminalPrompt::Open()
{
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open the terminal to ask for the key: ") + std::strerror(errno);
    m_fd = fd;
    m_ownsFd = true;
    return Adopt(fd);
}

std::optional<std::string> TerminalPrompt::Adopt(int fd)
{
    m_fd = fd;
    if (tcgetattr(m_fd, &m_saved) != 0)
        return std::string("cannot use the terminal to ask for the key: ") + std::strerror(errno);

    termios quiet = m_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    g_ttyFd = m_fd;
    g_savedTermios = m_saved;
    g_quietTermios = quiet;
    InstallHandlers();
    m_echoOff = true;

    // Keep what was typed ahead: the terminal has shown it already anyway.
    if (SetTerminal(m_fd, TCSANOW, quiet) != 0) {
        const int error = errno;
        Restore();
        return std::string("cannot switch echo off on the terminal: ") + std::strerror(error);
    }
    return std::nullopt;
}

std::optional<KeyText> TerminalPrompt::Ask(std::string_view prompt)
{
    std::optional<KeyText> answer;
    do {
        // Stopped and continued while waiting, the user gets the question
        // again: what was typed before the stop is gone.
        g_askAgain = 0;
        WriteAll(m_fd, prompt);
        answer = ReadKeyLine(m_fd, WaitForInputOrAskAgain);
    } while (!answer && errno == EINTR && g_askAgain);
    const int error = errno;
    // Echo is off, so the user's Enter did not move to the next line.
    WriteAll(m_fd, "\n");
    errno = error;
    return answer;
}

void TerminalPrompt::Restore()
{
    if (!m_echoOff)
        return;
    // No handler may switch echo off again once it is back on: the signals
    // wait until the handlers are gone, and then act as they did before.
    sigset_t all, previous;
    sigemptyset(&all);
    for (int signal : g_handled)
        sigaddset(&all, signal);
    sigprocmask(SIG_BLOCK, &all, &previous);
    // What is left unread was typed without echo: it goes, rather than to
    // whatever reads the terminal next. From the background the terminal is
    // left to the shell, which has set it as it wants it.
    if (tcgetpgrp(m_fd) == getpgrp()) {
        tcflush(m_fd, TCIFLUSH);
        SetTerminal(m_fd, TCSANOW, m_saved);
    }
    RemoveHandlers();
    m_echoOff = false;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
