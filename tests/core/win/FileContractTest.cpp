// What CFile (core/File.h) promises beyond each step's own work, on
// Windows: a look or an open that fails has closed every handle it opened
// before it raises, out of memory raised as std::bad_alloc; Close lets go of
// a file only looked at; TrySetLength reports nothing, whatever fails. (That
// a failed open ends the hold on the console's events too is shown with the
// events themselves: tests/cli/win/HeldEventsTest.cpp.)

#include "FaultySysCalls.h"
#include "TestFiles.h"

#include "core/File.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

using Call = FaultySysCalls::Call;

std::vector<Call> CallsOfOpen(const std::string& path)
{
    FaultySysCalls sys;
    CFile file(sys);
    file.Open(path);
    return sys.Calls();
}

TEST(FileContract, AFailedOpenClosesAllItOpened)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789");
    const std::vector<Call> calls = CallsOfOpen(path);
    ASSERT_FALSE(calls.empty());
    for (std::size_t place = 0; place < calls.size(); ++place) {
        if (calls[place] == Call::close)
            continue; // the look's close: its failure changes nothing
        for (const DWORD error : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_NOT_ENOUGH_MEMORY}}) {
            SCOPED_TRACE(testing::Message() << "call " << place << " fails with " << error);
            FaultySysCalls sys;
            sys.FailAt(place, error);
            CFile file(sys);
            std::exception_ptr raised;
            try {
                file.Open(path);
            } catch (...) {
                raised = std::current_exception();
            }
            ASSERT_TRUE(raised) << "the open went on";
            if (error == ERROR_NOT_ENOUGH_MEMORY)
                EXPECT_THROW(std::rethrow_exception(raised), std::bad_alloc);
            else
                EXPECT_THROW(std::rethrow_exception(raised), CFileException);
            EXPECT_TRUE(sys.OpenHandles().empty()) << "a handle is left open";
        }
    }
}

TEST(FileContract, CloseLetsGoOfAFileOnlyLookedAt)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789");
    FaultySysCalls sys;
    CFile file(sys);
    file.Look(path);
    EXPECT_FALSE(sys.OpenHandles().empty());
    file.Close();
    EXPECT_TRUE(sys.OpenHandles().empty()) << "the look's handle is left open";
    file.Close(); // nothing open: nothing to do
    EXPECT_EQ(file.Open(path), 10U);
    file.Close();
    EXPECT_TRUE(sys.OpenHandles().empty());
}

TEST(FileContract, TrySetLengthReportsNothingWhateverFails)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    for (const DWORD error : {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_NOT_ENOUGH_MEMORY}}) {
        SCOPED_TRACE(error);
        WriteFile(path, "0123456789");
        FaultySysCalls sys;
        CFile file(sys);
        file.Open(path);
        const std::size_t next = sys.Events().size();
        sys.FailAt(next + 1, error);     // SetLength: the move, then the end
        sys.FailAt(next + 3, error);     // TrySetLength's end
        if (error == ERROR_NOT_ENOUGH_MEMORY)
            EXPECT_THROW(file.SetLength(4), std::bad_alloc);
        else
            EXPECT_THROW(file.SetLength(4), CFileException);
        file.TrySetLength(4); // would end the program if anything left it
        file.TrySetLength(4); // and the file is still there to cut
        file.Close();
        EXPECT_EQ(ReadFile(path), "0123");
    }
}

} // namespace
