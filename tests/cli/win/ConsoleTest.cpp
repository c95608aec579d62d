// The console prompt in this process: echo is off while it lives and back
// afterwards, and Ctrl+C or Ctrl+Break restores the console before the
// program ends. Needs a console: run it through run_in_pty.py (CTest does).

#include "cli/win/ConsolePrompt.h"

#include <gtest/gtest.h>

namespace {

DWORD ConsoleMode()
{
    const HANDLE input =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    ::GetConsoleMode(input, &mode);
    ::CloseHandle(input);
    return mode;
}

class Console : public testing::Test
{
protected:
    void SetUp() override
    {
        DWORD mode = 0;
        if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode))
            GTEST_SKIP() << "needs a console (run it through run_in_pty.py)";
        before = ConsoleMode();
        ASSERT_TRUE(before & ENABLE_ECHO_INPUT) << "the console's echo is off already";
    }

    DWORD before = 0;
};

TEST_F(Console, EchoIsOffWhileThePromptLivesAndBackAfter)
{
    {
        ConsolePrompt prompt;
        ASSERT_EQ(prompt.Open(), std::nullopt);
        const DWORD quiet = ConsoleMode();
        EXPECT_FALSE(quiet & ENABLE_ECHO_INPUT);
        EXPECT_TRUE(quiet & ENABLE_LINE_INPUT);
        EXPECT_TRUE(quiet & ENABLE_PROCESSED_INPUT) << "Ctrl+C must still reach the program";
    }
    EXPECT_EQ(ConsoleMode(), before);
}

// Stands in for the system's own handler, which would end the program: it
// runs only when the prompt's handler has passed the event on.
HANDLE g_passedOn = nullptr;
DWORD g_passedEvent = 0;
DWORD g_modeWhenPassedOn = 0;

BOOL WINAPI LastHandler(DWORD event)
{
    g_passedEvent = event;
    g_modeWhenPassedOn = ConsoleMode();
    ::SetEvent(g_passedOn);
    return TRUE;
}

class ConsoleEvent : public Console, public testing::WithParamInterface<DWORD>
{
protected:
    // Installed before the prompt's handler, so called after it.
    void SetUp() override
    {
        Console::SetUp();
        g_passedOn = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(::SetConsoleCtrlHandler(LastHandler, TRUE));
    }

    void TearDown() override
    {
        ::SetConsoleCtrlHandler(LastHandler, FALSE);
        if (g_passedOn)
            ::CloseHandle(g_passedOn);
        g_passedOn = nullptr;
    }
};

TEST_P(ConsoleEvent, RestoresTheConsoleAndLetsTheProgramEnd)
{
    {
        ConsolePrompt prompt;
        ASSERT_EQ(prompt.Open(), std::nullopt);
        ASSERT_FALSE(ConsoleMode() & ENABLE_ECHO_INPUT);

        if (!::GenerateConsoleCtrlEvent(GetParam(), 0))
            GTEST_SKIP() << "this console cannot send the event (wine sends Ctrl+C only): "
                         << ::GetLastError();
        ASSERT_EQ(::WaitForSingleObject(g_passedOn, 10000), WAIT_OBJECT_0) << "the event was not passed on";
        EXPECT_EQ(g_passedEvent, GetParam());
        EXPECT_EQ(g_modeWhenPassedOn, before) << "not restored before the program would end";
    }
    EXPECT_EQ(ConsoleMode(), before);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEvent, testing::Values(DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}),
                         [](const auto& info) { return info.param == CTRL_C_EVENT ? "CtrlC" : "CtrlBreak"; });

} // namespace
