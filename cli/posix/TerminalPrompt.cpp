#include "cli/posix/TerminalPrompt.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace cli {

namespace {

constexpr std::array kRestoringSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler needs, set before the handler is installed.
int g_ttyFd = -1;
termios g_savedTermios{};
std::array<struct sigaction, kRestoringSignals.size()> g_previousActions{};

extern "C" void RestoreTerminalAndRaise(int signal)
{
    tcsetattr(g_ttyFd, TCSANOW, &g_savedTermios);
    const char newline = '\n';
    [[maybe_unused]] const ssize_t ignored = write(g_ttyFd, &newline, 1);
    // Die of the signal as if we had never caught it: it stays blocked until
    // the handler returns, and is then delivered with its default action.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_handler = RestoreTerminalAndRaise;
    sigemptyset(&action.sa_mask);
    for (int signal : kRestoringSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
        sigaction(kRestoringSignals[i], &action, &g_previousActions[i]);
}

void RemoveHandlers()
{
    for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
        sigaction(kRestoringSignals[i], &g_previousActions[i], nullptr);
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

    g_ttyFd = m_fd;
    g_savedTermios = m_saved;
    InstallHandlers();
    m_echoOff = true;

    termios quiet = m_saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Keep what was typed ahead: the terminal has shown it already anyway.
    if (tcsetattr(m_fd, TCSANOW, &quiet) != 0) {
        const int error = errno;
        Restore();
        return std::string("cannot switch echo off on the terminal: ") + std::strerror(error);
    }
    return std::nullopt;
}

std::optional<KeyText> TerminalPrompt::Ask(std::string_view prompt)
{
    WriteAll(m_fd, prompt);
    std::optional<KeyText> answer = ReadKeyLine(m_fd);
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
    tcsetattr(m_fd, TCSANOW, &m_saved);
    RemoveHandlers();
    m_echoOff = false;
}

} // namespace cli
