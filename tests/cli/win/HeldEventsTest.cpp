// The console's control events while a file is changed: Ctrl+C that comes
// in the middle of a file waits until the file is closed, whole, and is
// acted on then; outside a file it takes its course at once. Needs a
// console: run it through run_in_pty.py (CTest does). Wine sends Ctrl+C
// only, so Ctrl+Break, the console's close, logoff and shutdown, which take
// the same way through the handler, are not sent here.

#include "TestFiles.h"

#include "SignalHold.h"
#include "SysCalls.h"
#include "core/FileLockSeam.h"

#include <gtest/gtest.h>

#include <string>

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
    BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written) const override
    {
        if (!m_sent) {
            m_sent = true;
            if (::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
                for (int wait = 0; wait < 500 && !HeldSignalPending(); ++wait)
                    ::Sleep(10);
                m_heard = HeldSignalPending();
            }
        }
        return SysCalls::WriteFile(file, buffer, count, written);
    }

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
        // with the first file), so always called after it.
        if (!g_passedOn) {
            g_passedOn = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            ASSERT_TRUE(::SetConsoleCtrlHandler(LastHandler, TRUE));
        }
        ::ResetEvent(g_passedOn);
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
    EXPECT_FALSE(HeldSignalPending());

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
    EXPECT_TRUE(HeldSignalPending());
    EXPECT_EQ(g_actions, 0);
    batch.Release();
    EXPECT_EQ(g_actions, 1);
    EXPECT_EQ(g_fileWhenActedOn, Locked(kPlain, kKey));
    EXPECT_EQ(::WaitForSingleObject(g_passedOn, 200), WAIT_TIMEOUT);
}

} // namespace
