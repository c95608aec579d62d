// The real program on a real X server (Xvfb, started by CTest through
// xvfb-run): `Quorvel clip.mp4 film.mkv -reverse`, started in the files'
// folder, locks the three files when the user presses Enter (Encrypt has the
// focus under the built-in DefaultKey), without a chooser, and closes on
// Escape. The keys reach the dialog's window as the X server delivers them.
// "-reverse" is a file here: Qt's own options are none of the program's.
//
// Signals sent to the program, idle or in the middle of a batch of many
// files: an ending one (SIGTERM, SIGINT, SIGHUP) ends it as that signal does,
// after the chunk of files in hand, so every file is plain or locked; SIGTSTP
// stops it between two chunks, holding no file, and SIGCONT lets it finish.
#include "OddTree.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool...) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string Plain(const std::string& name)
{
    return "0123456789:" + name + ":plain video data";
}

const char* const kKey = "brisonet"; // the built-in DefaultKey

// Waits up to about ten seconds for done().
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = 10s)
{
    for (auto waited = 0ms; waited < limit; waited += 50ms) {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// A batch of thousands of files takes its time under the sanitizers on a
// busy machine: what the tests wait for it is no measure of its speed.
constexpr std::chrono::milliseconds kWholeBatch = 120s;

// Starts the program in folder with the arguments, its settings folder a
// fresh one, in a process group of its own (as a shell starts a job) with
// the default actions for the signals, but for ignored (if any), which it is
// handed ignored; returns its process id.
pid_t Start(const std::string& folder, const std::string& config, const std::vector<std::string>& arguments,
            int ignored = 0)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    setpgid(0, 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
        std::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    std::vector<char*> argv;
    std::string program = QUORVEL_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// The kernel's lines for the locks and leases that the process holds.
// The locks pid holds on files, not counting its batch's journal (in the
// state folder, which the program shares with this test), which it holds
// for the batch's whole run.
std::vector<std::string> LocksHeldBy(pid_t pid)
{
    std::vector<std::string> journals;
    std::error_code error;
    const char* state = std::getenv("XDG_STATE_HOME");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(state ? state : "/nonexistent") + "/Tarnwell",
                                             error)) {
        struct stat st = {};
        if (::stat(entry.path().c_str(), &st) == 0)
            journals.push_back(std::string(":").append(std::to_string(st.st_ino)));
    }
    std::vector<std::string> held;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  WRITE 9441 fe:00:10953160 0 EOF": the fifth
        // field is the holder's process id, the sixth ends in the inode.
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 5; ++i)
            fields >> field;
        std::string file;
        fields >> file;
        const bool journal = std::any_of(journals.begin(), journals.end(), [&](const std::string& inode) {
            return file.size() > inode.size()
                && file.compare(file.size() - inode.size(), inode.size(), inode) == 0;
        });
        if (field == std::to_string(pid) && !journal)
            held.push_back(line);
    }
    return held;
}

// The program makes and destroys windows (the progress window) while the
// test looks at them: a window gone between listing it and asking about it
// is no error of the test's. Xlib's own handler would end the test at once.
int IgnoreWindowsGone(Display*, XErrorEvent* error)
{
    if (error->error_code != BadWindow && error->error_code != BadDrawable)
        ADD_FAILURE() << "X error " << static_cast<int>(error->error_code) << " in request "
                      << static_cast<int>(error->request_code);
    return 0;
}

// The shown top-level windows of the process.
std::vector<Window> WindowsOf(Display* display, pid_t pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        const bool ours = XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                             &format, &items, &left, &data)
                == Success
            && data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        if (data)
            XFree(data);
        if (ours)
            found.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// The shown top-level window of the process with the title, or none.
Window FindWindow(Display* display, pid_t pid, const char* title)
{
    for (const Window window : WindowsOf(display, pid)) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = std::string(name) == title;
            XFree(name);
            if (match)
                return window;
        }
    }
    return 0;
}

// A key pressed and released over the window, as the X server delivers it.
void PressKey(Display* display, Window window, KeySym key)
{
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

class ProgramWithFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            GTEST_SKIP() << "no X display (CTest runs this under xvfb-run)";
        XSetErrorHandler(IgnoreWindowsGone);
    }
    void TearDown() override
    {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Whether the program has ended, and with what status.
    bool Ended(int& status)
    {
        if (waitpid(m_child, &status, WNOHANG) != m_child)
            return false;
        m_child = 0;
        return true;
    }

    // Starts the program with count files handed to it, all plain, and
    // presses Enter in its dialog: the batch locks them one by one.
    void StartBatch(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_names.push_back("video" + std::to_string(i) + ".mp4");
            WriteFile(m_files / m_names.back(), Plain(m_names.back()));
        }
        StartIdle(m_names);
        PressKey(m_display, m_dialog, XK_Return);
    }
    void StartIdle(const std::vector<std::string>& names, int ignored = 0)
    {
        m_child = Start(m_files.Path(), m_config.Path(), names, ignored);
        ASSERT_GT(m_child, 0);
        ASSERT_TRUE(WaitFor([&] { return (m_dialog = FindWindow(m_display, m_child, "Tarnwell")) != 0; }))
            << "the main dialog did not come up";
    }

    // Whether the batch has begun: the first file has its 8 bytes more.
    // (Its size only: opening it would break the program's lease on it.)
    bool BatchBegun() const
    {
        const std::string first = m_files / m_names.front();
        return std::filesystem::file_size(first) == Plain(m_names.front()).size() + 8;
    }

    // Whether the batch has ended: the last file has its 8 bytes more, and
    // the progress window, if it came up, has gone.
    bool BatchEnded()
    {
        const std::string last = m_files / m_names.back();
        return std::filesystem::file_size(last) == Plain(m_names.back()).size() + 8
            && WindowsOf(m_display, m_child) == std::vector<Window>{m_dialog};
    }

    // How many of the files are locked; fails the test for a file that is
    // neither plain nor locked.
    std::size_t LockedCount()
    {
        std::size_t locked = 0;
        for (const std::string& name : m_names) {
            const std::string bytes = ReadFile(m_files / name);
            if (bytes == Locked(Plain(name), kKey))
                ++locked;
            else
                EXPECT_EQ(bytes, Plain(name)) << name << " is half changed";
        }
        return locked;
    }

    TempDir m_files;
    std::vector<std::string> m_names;
    Window m_dialog = 0;
    TempDir m_config;
    Display* m_display = nullptr;
    pid_t m_child = 0;
};

} // namespace

TEST_F(ProgramWithFilesTest, EnterLocksTheFilesHandedToItWithoutTheChooser)
{
    const std::vector<std::string> names = {"clip.mp4", "film.mkv", "-reverse"};
    for (const std::string& name : names)
        WriteFile(m_files / name, Plain(name));

    m_child = Start(m_files.Path(), m_config.Path(), names);
    ASSERT_GT(m_child, 0);
    Window dialog = 0;
    ASSERT_TRUE(WaitFor([&] { return (dialog = FindWindow(m_display, m_child, "Tarnwell")) != 0; }))
        << "the main dialog did not come up";

    PressKey(m_display, dialog, XK_Return);
    const auto allLocked = [&] {
        for (const std::string& name : names)
            if (ReadFile(m_files / name) != Locked(Plain(name), kKey))
                return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(allLocked)) << "Encrypt did not lock the three files";
    // No chooser came up: the dialog is still the program's only window.
    EXPECT_EQ(WindowsOf(m_display, m_child), std::vector<Window>{dialog});

    PressKey(m_display, dialog, XK_Escape);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "Escape did not close the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(m_files / name), Locked(Plain(name), kKey)) << name;
}

// `Quorvel Videos Videos Videos/B/c.mkv`: the videos under the folder, each
// once, locked by Enter; nothing behind a link or a mount, no FIFO opened, no
// other file touched.
TEST_F(ProgramWithFilesTest, EnterLocksTheVideosOfAFolderHandedToItEachOnce)
{
    const std::optional<std::string> noMounts = EnterPrivateMounts();
    const std::string root = m_files / "Videos";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    std::unique_ptr<OddTree> tree = MakeOddTree(root, !noMounts);
    StartIdle({"Videos", "Videos", "Videos/B/c.mkv"});
    PressKey(m_display, m_dialog, XK_Return);
    const auto expected = [&](const std::string& path, std::size_t i) {
        const bool video = path.find("notes.txt") == std::string::npos;
        return video ? Locked(tree->bytes[i], kKey) : tree->bytes[i];
    };
    const auto allLocked = [&] {
        for (std::size_t i = 0; i < tree->files.size(); ++i)
            if (std::filesystem::file_size(tree->files[i]) != expected(tree->files[i], i).size())
                return false;
        return WindowsOf(m_display, m_child) == std::vector<Window>{m_dialog};
    };
    EXPECT_TRUE(WaitFor(allLocked)) << "Encrypt did not lock the videos";
    PressKey(m_display, m_dialog, XK_Escape);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "Escape did not close the program";
    for (std::size_t i = 0; i < tree->files.size(); ++i)
        EXPECT_EQ(ReadFile(tree->files[i]), expected(tree->files[i], i)) << tree->files[i];
    for (const auto& [path, bytes] : tree->untouchable)
        EXPECT_EQ(ReadFile(path), bytes) << path;
    tree.reset();
    if (noMounts)
        GTEST_SKIP() << "the tree had no mounts inside: " << *noMounts;
}

TEST_F(ProgramWithFilesTest, EndingSignalInABatchFinishesTheFileAndEndsTheProgramAsTheSignalDoes)
{
    StartBatch(4000);
    ASSERT_TRUE(WaitFor([&] { return BatchBegun(); })) << "Encrypt did not start the batch";
    kill(m_child, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::size_t locked = LockedCount();
    EXPECT_GE(locked, 1U);
    EXPECT_LT(locked, m_names.size()) << "the batch went on after SIGTERM";
}

TEST_F(ProgramWithFilesTest, EndingSignalWhenIdleEndsTheProgramAsTheSignalDoes)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        StartIdle({"clip.mp4"});
        kill(m_child, signal);
        int status = -1;
        ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "the signal did not end the program";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
}

// The chooser is no batch: an ending signal while it is open ends the
// program at once, as the signal does, whatever the user was choosing.
TEST_F(ProgramWithFilesTest, EndingSignalUnderTheChooserEndsTheProgramAtOnce)
{
    StartIdle({});
    PressKey(m_display, m_dialog, XK_Return);
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(m_display, m_child).size() > 1; })) << "no chooser came up";
    kill(m_child, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Ended(status); }))
        << "SIGTERM did not end the program under the chooser";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST_F(ProgramWithFilesTest, SignalTheParentIgnoredStaysIgnored)
{
    StartIdle({"clip.mp4"}, SIGHUP);
    kill(m_child, SIGHUP);
    std::this_thread::sleep_for(300ms);
    int status = -1;
    EXPECT_FALSE(Ended(status)) << "SIGHUP ended the program: " << status;
    PressKey(m_display, m_dialog, XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "Escape did not close the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ProgramWithFilesTest, StopInABatchHoldsNoFileAndContinuedTheBatchFinishes)
{
    StartBatch(4000);
    ASSERT_TRUE(WaitFor([&] { return BatchBegun(); })) << "Encrypt did not start the batch";
    kill(m_child, SIGTSTP);
    int status = -1;
    ASSERT_EQ(waitpid(m_child, &status, WUNTRACED), m_child);
    ASSERT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP) << status;

    // No lease or lock is left: every file opens for writing at once.
    EXPECT_EQ(LocksHeldBy(m_child), std::vector<std::string>{});
    for (const std::string& name : m_names) {
        const int fd = open((m_files / name).c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(fd, 0) << name << ": " << std::strerror(errno);
        if (fd >= 0)
            close(fd);
    }
    const std::size_t locked = LockedCount();
    EXPECT_LT(locked, m_names.size()) << "the batch had finished before the stop";

    kill(m_child, SIGCONT);
    // The files are read only once the batch has ended: an open of ours
    // would keep the program from taking its lease on the file.
    EXPECT_TRUE(WaitFor([&] { return BatchEnded(); }, kWholeBatch)) << "the batch did not finish";
    PressKey(m_display, m_dialog, XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return Ended(status); })) << "Escape did not close the program";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LockedCount(), m_names.size());
}

// Started outside a desktop session (no DISPLAY, no WAYLAND_DISPLAY): a clear
// message and exit status 1, not Qt's abort (134, with a core dump).
TEST(ProgramWithoutDisplay, SaysWhatItNeedsAndEndsWithStatusOne)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        execl(QUORVEL_PROGRAM, QUORVEL_PROGRAM, "clip.mp4", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("Quorvel: cannot start without a display"), std::string::npos) << said;
}
