// The console's control events while a file is changed: Ctrl+C that comes
// in the middle of a file waits until the file is closed, whole, and is
// acted on then; outside a file it takes its course at once; quorvel-cli
// takes it over and ends its run after that file. Needs a
// console: run it through run_in_pty.py (CTest does). Wine sends Ctrl+C
// only, so Ctrl+Break, the console's close, logoff and shutdown, which take
// the same way through the handler, are not sent here.

#include "TestFiles.h"
#include "WinTestFiles.h"

#include "HeldSignalAction.h"
#include "SysCalls.h"
#include "cli/ProcessFiles.h"
#include "core/File.h"
#include "core/FileException.h"
#include "core/FileLockSeam.h"
#include "core/Interruptions.h"
#include "core/SignalHold.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kKey = "Ctrl-C!!";
const std::string kPlain = "0123456789 the file being locked";

// Stands in for the system's own handler, which would end the program.
HANDLE g_passedOn = nullptr;

BOOL WINAPI LastHandler(DWORD)
{
    ::SetEvent(g_passedOn);
    return TRUE;
}

// Set by a handler called just before the file layer's, on the same
// thread: the event has come, and the file layer's handler takes it next.
HANDLE g_arrived = nullptr;

BOOL WINAPI Arrived(DWORD)
{
    ::SetEvent(g_arrived);
    return FALSE;
}

// Whether the event has come to the file layer's handler, which takes it
// in a moment after the handler before it.
bool ArrivedAtTheFileLayer()
{
    if (::WaitForSingleObject(g_arrived, 0) != WAIT_OBJECT_0)
        return false;
    ::Sleep(100);
    return true;
}

// Stands in for the end of the program that the end of the hold brings.
std::string g_path;
int g_actions = 0;
DWORD g_actedOn = 0;
std::string g_fileWhenActedOn;

void RecordAction(DWORD event)
{
    ++g_actions;
    g_actedOn = event;
    g_fileWhenActedOn = ReadFile(g_path);
}

// Windows itself, with Ctrl+C sent to this console before the first write
// of the file: the moment a plain end would leave it half locked.
class CtrlCAtFirstWrite : public SysCalls
{
public:
    // heard: whether the event has been taken in, to be acted on later.
    explicit CtrlCAtFirstWrite(bool (*heard)() = ArrivedAtTheFileLayer)
        : m_heardBy(heard)
    {
    }

    BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const override
    {
        if (!m_sent) {
            m_sent = true;
            if (::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
                for (int wait = 0; wait < 500 && !m_heardBy(); ++wait)
                    ::Sleep(10);
                m_heard = m_heardBy();
            }
        }
        return SysCalls::WriteFile(file, buffer, count, written);
    }

    bool (*m_heardBy)();
    mutable bool m_sent = false;
    mutable bool m_heard = false;
};

class HeldEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        DWORD mode = 0;
        if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode))
            GTEST_SKIP() << "needs a console (run it through run_in_pty.py)";
        // Installed once and before the file layer's handler (which comes
        // with the first hold), so always called after it; and one after it,
        // so called just before it.
        if (!g_passedOn) {
            g_passedOn = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ASSERT_TRUE(::SetConsoleCtrlHandler(LastHandler, TRUE));
            SignalHold first;
            first.Hold();
            first.Release();
            g_arrived = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ASSERT_TRUE(::SetConsoleCtrlHandler(Arrived, TRUE));
        }
        ::ResetEvent(g_passedOn);
        ::ResetEvent(g_arrived);
        g_actions = 0;
        SetHeldSignalAction(RecordAction);
    }

    void TearDown() override { SetHeldSignalAction(nullptr); }

    TempDir dir;
};

TEST_F(HeldEvents, CtrlCInTheMiddleOfAFileWaitsUntilItIsClosedWhole)
{
    g_path = dir / "clip.mp4";
    WriteFile(g_path, kPlain);
    CtrlCAtFirstWrite sys;
    EncryptFile(g_path, kKey, sys);
    ASSERT_TRUE(sys.m_sent);
    ASSERT_TRUE(sys.m_heard) << "Ctrl+C did not reach the file layer's handler";

    EXPECT_EQ(g_actions, 1);
    EXPECT_EQ(g_actedOn, DWORD{CTRL_C_EVENT});
    EXPECT_EQ(g_fileWhenActedOn, Locked(kPlain, kKey)) << "acted on before the file was whole";
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 200), WAIT_TIMEOUT) << "passed on during the file";

    // Between files, nothing is held: the event goes its usual way at once.
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 10000), WAIT_OBJECT_0) << "held outside a file";
    EXPECT_EQ(g_actions, 1);
}

// An outer hold (a front's, over a batch) keeps the event for the front to
// see between files; only the end of the last hold acts on it.
TEST_F(HeldEvents, OuterHoldKeepsTheEventUntilItEnds)
{
    g_path = dir / "clip.mp4";
    WriteFile(g_path, kPlain);
    SignalHold batch;
    batch.Hold();
    CtrlCAtFirstWrite sys;
    EncryptFile(g_path, kKey, sys);
    ASSERT_TRUE(sys.m_heard) << "Ctrl+C did not reach the file layer's handler";
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 200), WAIT_TIMEOUT) << "passed on under the outer hold";
    EXPECT_EQ(g_actions, 0) << "acted on before the outer hold ended";
    batch.Release();
    EXPECT_EQ(g_actions, 1);
    EXPECT_EQ(g_fileWhenActedOn, Locked(kPlain, kKey));
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 200), WAIT_TIMEOUT);
}

// A file that cannot be opened holds nothing, though its object lives on: a
// refused look or open ends the hold before it raises, and so does the close
// of a file only looked at. Ctrl+C then takes its course at once.
TEST_F(HeldEvents, ARefusedOpenHoldsNothing)
{
    g_path = dir / "clip.mp4";
    WriteFile(g_path, kPlain);
    const std::string folder = dir / "folder";
    MakeFolder(folder);
    // Another handle that shares nothing: the open for writing is refused.
    const std::string busy = dir / "busy.mp4";
    WriteFile(busy, kPlain);
    const HANDLE other = ::CreateFileW(LongPath(busy).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing", dir / "missing.mp4"},
        {"a folder", folder},
        {"held by another handle", busy},
        {"not UTF-8", dir / "\xff.mp4"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        ::ResetEvent(g_passedOn);
        CFile file;
        EXPECT_THROW(file.Open(refused.path), CFileException);
        ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        EXPECT_EQ(::WaitForSingleObject(g_passedOn, 10000), WAIT_OBJECT_0) << "held after the refusal";
    }
    ::CloseHandle(other);

    ::ResetEvent(g_passedOn);
    CFile looked;
    looked.Look(g_path);
    looked.Close();
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 10000), WAIT_OBJECT_0) << "held after the close";
    EXPECT_EQ(g_actions, 0);
}

// quorvel-cli takes the event over when the file is closed and ends the run
// there, with the status the system's own handling gives. Last in this
// program: from here on, Ctrl+C is noted and no longer passed on.
TEST(CliInterruptions, CtrlCDuringAFileEndsTheRunAfterIt)
{
    DWORD mode = 0;
    if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode))
        GTEST_SKIP() << "needs a console (run it through run_in_pty.py)";
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, kPlain);
    CatchInterruptions();
    EXPECT_FALSE(EndRequested());

    CtrlCAtFirstWrite sys([] { return EndRequested(); });
    EncryptFile(path, kKey, sys);
    ASSERT_TRUE(sys.m_heard) << "Ctrl+C was not taken in";
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_TRUE(EndRequested());
    EXPECT_EQ(static_cast<DWORD>(EndAsRequested()), DWORD{STATUS_CONTROL_C_EXIT});

    // The run over the files does the file it is at, then stops.
    std::vector<std::string> names;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
        names.push_back(dir / name);
        WriteFile(names.back(), kPlain);
    }
    const std::vector<std::string_view> files(names.begin(), names.end());
    const int status = ProcessFiles(Command::encrypt, kKey, files, false);
    EXPECT_EQ(static_cast<DWORD>(status), DWORD{STATUS_CONTROL_C_EXIT});
    EXPECT_EQ(ReadFile(names[0]), Locked(kPlain, kKey));
    EXPECT_EQ(ReadFile(names[1]), kPlain);
    EXPECT_EQ(ReadFile(names[2]), kPlain);
}

} // namespace
