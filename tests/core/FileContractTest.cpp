// What CFile (core/File.h) promises beyond each step's own work, on either
// system (each system's FileLayerFaults.h says how to fail its calls): a
// look or an open that fails lets go of everything it took, its descriptors
// or handles and the hold on the signals, before it raises, while the object
// lives on, and out of memory is std::bad_alloc; Close lets go of a file only
// looked at; TrySetLength reports nothing, whatever fails.

#include "FileLayerFaults.h"
#include "TestFiles.h"

#include "core/File.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using faults::SignalsHeld;

// Whether the signals are held, where the system lets a test see it.
void ExpectHeld(bool held, const char* why)
{
    const std::optional<bool> now = SignalsHeld();
    if (now) {
        EXPECT_EQ(*now, held) << why;
    }
}

std::vector<FaultySysCalls::Call> CallsOfOpen(const std::string& path)
{
    FaultySysCalls sys;
    CFile file(sys);
    file.Open(path);
    return sys.Calls();
}

TEST(FileContract, AFailedOpenLetsGoOfAllItTookWhileTheObjectLives)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789");
    ExpectHeld(false, "held before the test");
    const std::vector<FaultySysCalls::Call> calls = CallsOfOpen(path);
    ASSERT_FALSE(calls.empty());
    for (std::size_t place = 0; place < calls.size(); ++place) {
        if (calls[place] == FaultySysCalls::Call::close)
            continue; // the look's close: its failure changes nothing
        for (const faults::OsError error : {faults::kFailure, faults::kOutOfMemory}) {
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
            if (error == faults::kOutOfMemory)
                EXPECT_THROW(std::rethrow_exception(raised), std::bad_alloc);
            else
                EXPECT_THROW(std::rethrow_exception(raised), CFileException);
            EXPECT_TRUE(faults::NothingOpen(sys)) << "left open";
            ExpectHeld(false, "the signals still wait");
        }
    }

    // What is no regular file is refused the same way.
    CFile folder;
    EXPECT_THROW(folder.Open(dir.Path()), CFileException);
    ExpectHeld(false, "the signals still wait after a folder");
}

TEST(FileContract, CloseLetsGoOfAFileOnlyLookedAt)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789");
    FaultySysCalls sys;
    CFile file(sys);
    file.Look(path);
    EXPECT_FALSE(faults::NothingOpen(sys));
    ExpectHeld(true, "not held from the look on");
    file.Close();
    EXPECT_TRUE(faults::NothingOpen(sys)) << "the look's descriptor or handle is left open";
    ExpectHeld(false, "still held after the close");
    file.Close(); // nothing open: nothing to do

    // And the same object opens a file again.
    EXPECT_EQ(file.Open(path), 10U);
    ExpectHeld(true, "not held while open");
    file.Close();
    EXPECT_TRUE(faults::NothingOpen(sys));
    ExpectHeld(false, "still held after the close");
}

TEST(FileContract, TrySetLengthReportsNothingWhateverFails)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    for (const faults::OsError error : {faults::kFailure, faults::kOutOfMemory}) {
        SCOPED_TRACE(error);
        WriteFile(path, "0123456789");
        FaultySysCalls sys;
        CFile file(sys);
        file.Open(path);
        // The last call of SetLength fails, then that of TrySetLength.
        const std::size_t next = sys.Events().size();
        sys.FailAt(next + faults::kCallsOfSetLength - 1, error);
        sys.FailAt(next + 2 * faults::kCallsOfSetLength - 1, error);
        if (error == faults::kOutOfMemory)
            EXPECT_THROW(file.SetLength(4), std::bad_alloc);
        else
            EXPECT_THROW(file.SetLength(4), CFileException);
        file.TrySetLength(4); // would end the program if anything left it
        EXPECT_EQ(sys.Events().size(), next + 2 * faults::kCallsOfSetLength);
        file.TrySetLength(4); // and the file is still there to cut
        file.Close();
        EXPECT_EQ(ReadFile(path), "0123");
    }
}

} // namespace
