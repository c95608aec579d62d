// Runs the real quorvel-cli on a pseudo-terminal, as a user at a terminal
// would: the key is typed at the prompt and must never be echoed.
#include "CliTestSupport.h"
#include "posix/CliArgv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kKey = "Tty5ecrt";
const std::string kContent = "0123456789 some video data";

// quorvel-cli in a session of its own, with a pseudo-terminal as its
// controlling terminal and as standard input, output and error. The test
// keeps the terminal's other side open too, so that its settings can still
// be looked at after the program has ended.
class TerminalSession
{
public:
    TerminalSession(const std::vector<std::string>& args, const std::filesystem::path& cwd)
        : TerminalSession(CliArgvStrings(args), cwd, std::nullopt)
    {
    }

    // Any program, with argv[0] its path, in an environment of its own when
    // env is given.
    TerminalSession(std::vector<std::string> argvStrings, const std::filesystem::path& cwd,
                    std::optional<std::vector<std::string>> env)
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_slaveName = ptsname(m_master);
        m_slave = open(m_slaveName.c_str(), O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            throw std::runtime_error("cannot open " + m_slaveName);

        std::vector<char*> argv = Pointers(argvStrings);
        std::vector<char*> envp = env ? Pointers(*env) : std::vector<char*>();

        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            setsid();
            const int tty = open(m_slaveName.c_str(), O_RDWR); // becomes the controlling terminal
            if (tty < 0 || dup2(tty, 0) < 0 || dup2(tty, 1) < 0 || dup2(tty, 2) < 0
                || chdir(cwd.c_str()) != 0)
                _exit(126);
            if (env)
                execve(argv[0], argv.data(), envp.data());
            else
                execv(argv[0], argv.data());
            _exit(127);
        }
    }

    ~TerminalSession()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_slave);
        close(m_master);
    }

    // Reads what the program shows until text appears (at from or later);
    // false after 10 s.
    bool WaitFor(const std::string& text, std::size_t from = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_transcript.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Drain(100);
        }
        return true;
    }

    // Waits until the program has switched echo off.
    bool WaitForEchoOff()
    {
        for (int i = 0; i < 1000; ++i) {
            if (!EchoOn())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Type(const std::string& text)
    {
        ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Waits for the program to end; returns its wait status.
    int Wait()
    {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0) {
        }
        m_exited = true;
        Drain(0);
        return status;
    }

    bool EchoOn() const
    {
        termios settings{};
        tcgetattr(m_slave, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }

    const std::string& Transcript() const { return m_transcript; }
    pid_t Pid() const { return m_pid; }

private:
    static std::vector<std::string> CliArgvStrings(const std::vector<std::string>& args)
    {
        std::vector<std::string> strings;
        CliArgv(args, strings);
        return strings;
    }

    static std::vector<char*> Pointers(std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (std::string& text : strings)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    void Drain(int timeoutMs)
    {
        pollfd pfd{m_master, POLLIN, 0};
        while (poll(&pfd, 1, timeoutMs) > 0 && (pfd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t got = read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                return;
            m_transcript.append(buffer, static_cast<std::size_t>(got));
            timeoutMs = 0;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_slaveName;
    pid_t m_pid = -1;
    bool m_exited = false;
    std::string m_transcript;
};

class CliTerminal : public testing::Test
{
protected:
    void SetUp() override { WriteFile(m_dir / "movie", kContent); }

    std::string Movie() { return ReadFile(m_dir / "movie"); }

    TempDir m_dir;
};

TEST_F(CliTerminal, EncryptAsksTwiceWithoutEcho)
{
    TerminalSession session({"encrypt", "-v", "movie"}, m_dir.Path());
    ASSERT_TRUE(session.EchoOn()) << "the terminal must start out echoing";
    ASSERT_TRUE(session.WaitFor("Key: ")) << session.Transcript();
    session.Type(kKey + "\n");
    ASSERT_TRUE(session.WaitFor("Repeat key: ")) << session.Transcript();
    session.Type(kKey + "\n");

    const int status = session.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << session.Transcript();
    EXPECT_EQ(session.Transcript().find(kKey), std::string::npos) << session.Transcript();
    EXPECT_NE(session.Transcript().find("encrypted movie"), std::string::npos);
    EXPECT_TRUE(session.EchoOn());
    EXPECT_EQ(Movie(), Locked(kContent, kKey));
}

TEST_F(CliTerminal, RepeatedKeyMustBeTheSame)
{
    // Differing only after the eighth byte or in letter case is different.
    for (const std::string& repeat : {kKey + "x", std::string("tty5ecrt"), std::string()}) {
        TerminalSession session({"encrypt", "movie"}, m_dir.Path());
        ASSERT_TRUE(session.WaitFor("Key: ")) << session.Transcript();
        session.Type(kKey + "\n");
        ASSERT_TRUE(session.WaitFor("Repeat key: ")) << session.Transcript();
        session.Type(repeat + "\n");

        const int status = session.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(session.Transcript().find("quorvel-cli: the keys do not match"), std::string::npos)
            << session.Transcript();
        EXPECT_EQ(session.Transcript().find(kKey), std::string::npos) << session.Transcript();
        EXPECT_TRUE(session.EchoOn());
        EXPECT_EQ(Movie(), kContent);
    }
}

TEST_F(CliTerminal, EncryptRefusesAWrongLengthBeforeAskingAgain)
{
    TerminalSession session({"encrypt", "movie"}, m_dir.Path());
    ASSERT_TRUE(session.WaitFor("Key: "));
    session.Type("short\n");

    const int status = session.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(session.Transcript().find("encrypt needs a key of exactly 8 bytes"), std::string::npos);
    EXPECT_EQ(session.Transcript().find("Repeat key: "), std::string::npos);
    EXPECT_EQ(session.Transcript().find("short"), std::string::npos) << session.Transcript();
    EXPECT_EQ(Movie(), kContent);
}

TEST_F(CliTerminal, DecryptAsksOnce)
{
    WriteFile(m_dir / "movie", Locked(kContent, kKey));
    TerminalSession session({"decrypt", "movie"}, m_dir.Path());
    ASSERT_TRUE(session.WaitFor("Key: "));
    session.Type(kKey + "\r\n"); // the terminal turns the Enter key's CR into a newline

    const int status = session.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << session.Transcript();
    EXPECT_EQ(session.Transcript().find("Repeat key: "), std::string::npos);
    EXPECT_EQ(session.Transcript().find(kKey), std::string::npos) << session.Transcript();
    EXPECT_EQ(Movie(), kContent);
}

TEST_F(CliTerminal, KeyFileMeansNoPrompt)
{
    WriteFile(m_dir / "key", kKey + "\n");
    TerminalSession session({"encrypt", "-k", "key", "movie"}, m_dir.Path());
    const int status = session.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << session.Transcript();
    EXPECT_EQ(session.Transcript(), "");
    EXPECT_EQ(Movie(), Locked(kContent, kKey));
}

TEST_F(CliTerminal, KeyFromStandardInputTerminalIsNotEchoed)
{
    TerminalSession session({"encrypt", "-k", "-", "movie"}, m_dir.Path());
    ASSERT_TRUE(session.WaitForEchoOff());
    session.Type(kKey + "\n");

    const int status = session.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << session.Transcript();
    EXPECT_EQ(session.Transcript().find(kKey), std::string::npos) << session.Transcript();
    EXPECT_TRUE(session.EchoOn());
    EXPECT_EQ(Movie(), Locked(kContent, kKey));
}

// A key file that is the terminal is read as the prompt reads: without echo.
TEST_F(CliTerminal, KeyFileThatIsTheTerminalIsNotEchoed)
{
    for (const char* keyFile : {"/dev/tty", "/dev/stdin"}) {
        SCOPED_TRACE(keyFile);
        WriteFile(m_dir / "movie", kContent);
        TerminalSession session({"encrypt", "-k", keyFile, "movie"}, m_dir.Path());
        ASSERT_TRUE(session.WaitForEchoOff());
        session.Type(kKey + "\n");

        const int status = session.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << session.Transcript();
        EXPECT_EQ(session.Transcript().find(kKey), std::string::npos) << session.Transcript();
        EXPECT_TRUE(session.EchoOn());
        EXPECT_EQ(Movie(), Locked(kContent, kKey));
    }
}

TEST_F(CliTerminal, InterruptAtThePromptRestoresEcho)
{
    for (const char* answerFirst : {"", "Tty5ecrt\n"}) {
        TerminalSession session({"encrypt", "movie"}, m_dir.Path());
        ASSERT_TRUE(session.WaitFor("Key: "));
        if (*answerFirst != '\0') {
            session.Type(answerFirst);
            ASSERT_TRUE(session.WaitFor("Repeat key: "));
        }
        session.Type("Tty5"); // half a key, then Ctrl-C
        session.Type("\x03");

        const int status = session.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << session.Transcript();
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        EXPECT_TRUE(session.EchoOn());
        EXPECT_EQ(session.Transcript().find("Tty5"), std::string::npos) << session.Transcript();
        EXPECT_EQ(Movie(), kContent);
    }
}

// Ctrl-Z at the prompt and "fg" in a real shell with job control: while the
// program is stopped the shell has the terminal as it was, and when it goes
// on it asks again with echo off, so that the key is never shown.
TEST_F(CliTerminal, StoppedAndContinuedByTheShellAsksAgainWithoutEcho)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "no /bin/bash for job control";
    const std::string home = m_dir.Path();
    TerminalSession shell({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, m_dir.Path(),
                          std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home, "HISTFILE=/dev/null",
                                                   "PS1=$ ", "TERM=dumb"});
    ASSERT_TRUE(shell.WaitFor("$ ")) << shell.Transcript();
    shell.Type(std::string(QUORVEL_CLI_PATH) + " encrypt -v movie\n");
    ASSERT_TRUE(shell.WaitFor("Key: ")) << shell.Transcript();
    ASSERT_TRUE(shell.WaitForEchoOff());

    shell.Type("Tty5"); // half a key, then Ctrl-Z
    shell.Type("\x1a");
    ASSERT_TRUE(shell.WaitFor("Stopped")) << shell.Transcript();
    EXPECT_TRUE(shell.EchoOn()) << "the shell got the terminal back with echo off";

    const std::size_t before = shell.Transcript().size();
    shell.Type("fg\n");
    ASSERT_TRUE(shell.WaitFor("Key: ", before)) << "not asked again: " << shell.Transcript();
    ASSERT_TRUE(shell.WaitForEchoOff()) << "echo stayed on after fg";
    shell.Type(kKey + "\n");
    ASSERT_TRUE(shell.WaitFor("Repeat key: ")) << shell.Transcript();
    shell.Type(kKey + "\n");
    ASSERT_TRUE(shell.WaitFor("encrypted movie")) << shell.Transcript();

    shell.Type("exit\n");
    const int status = shell.Wait();
    EXPECT_TRUE(WIFEXITED(status)) << shell.Transcript();
    EXPECT_EQ(shell.Transcript().find(kKey), std::string::npos) << shell.Transcript();
    EXPECT_EQ(shell.Transcript().find("Tty5"), std::string::npos) << shell.Transcript();
    EXPECT_EQ(Movie(), Locked(kContent, kKey));
}

// The pid of the one child of pid (a shell's job), or -1 after 10 s.
pid_t OnlyChildOf(pid_t pid)
{
    const std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int i = 0; i < 1000; ++i) {
        const std::string list = ReadFile(children);
        if (!list.empty())
            return static_cast<pid_t>(std::stol(list));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// A stop or an end sent from outside (kill, a logout) while half a key is
// typed: the shell that takes the terminal back reads nothing of it.
class SignalFromOutside : public testing::TestWithParam<int>
{
protected:
    TempDir m_dir;
};

TEST_P(SignalFromOutside, LeavesNothingTypedForTheShell)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "no /bin/bash for job control";
    WriteFile(m_dir / "movie", kContent);
    const std::string home = m_dir.Path();
    TerminalSession shell({"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}, m_dir.Path(),
                          std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + home, "HISTFILE=/dev/null",
                                                   "PS1=$ ", "TERM=dumb"});
    ASSERT_TRUE(shell.WaitFor("$ ")) << shell.Transcript();
    shell.Type(std::string(QUORVEL_CLI_PATH) + " encrypt movie\n");
    ASSERT_TRUE(shell.WaitFor("Key: ")) << shell.Transcript();
    ASSERT_TRUE(shell.WaitForEchoOff());
    const pid_t cli = OnlyChildOf(shell.Pid());
    ASSERT_GT(cli, 0);

    shell.Type("Tty5"); // half a key, no Enter
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(cli, GetParam());
    ASSERT_TRUE(shell.WaitFor(GetParam() == SIGTSTP ? "Stopped" : "$ ", shell.Transcript().find("Key: ")))
        << shell.Transcript();
    EXPECT_TRUE(shell.WaitFor("$ ", shell.Transcript().rfind("Key: "))) << shell.Transcript();

    const std::size_t before = shell.Transcript().size();
    shell.Type("echo said-$((6*7))\n");
    ASSERT_TRUE(shell.WaitFor("said-42", before))
        << "the shell read what was typed at the prompt: " << shell.Transcript();
    EXPECT_EQ(shell.Transcript().find("Tty5"), std::string::npos) << shell.Transcript();
    EXPECT_TRUE(shell.EchoOn());
    EXPECT_EQ(ReadFile(m_dir / "movie"), kContent);
    kill(cli, SIGKILL); // a stopped job; the shell goes with the session
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside, testing::Values(SIGTERM, SIGTSTP, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
