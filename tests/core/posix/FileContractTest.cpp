// What CFile (core/File.h) promises beyond each step's own work: a look or
// an open that fails lets go of everything it took (its descriptors and the
// hold on the signals) before it raises, while the object lives on; Close
// lets go of a file only looked at; TrySetLength reports nothing, whatever
// fails.

#include "FaultySysCalls.h"
#include "TestFiles.h"

#include "core/File.h"

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

bool SignalsHeld()
{
    sigset_t current;
    sigemptyset(&current);
    pthread_sigmask(SIG_BLOCK, nullptr, &current);
    return sigismember(&current, SIGINT) == 1;
}

// The calls of a successful Open, in order.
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
    ASSERT_FALSE(SignalsHeld());
    const std::vector<FaultySysCalls::Call> calls = CallsOfOpen(path);
    ASSERT_FALSE(calls.empty());
    for (std::size_t place = 0; place < calls.size(); ++place) {
        if (calls[place] == FaultySysCalls::Call::close)
            continue; // the look's close: its failure changes nothing
        for (const int error : {EIO, ENOMEM}) {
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
            if (error == ENOMEM)
                EXPECT_THROW(std::rethrow_exception(raised), std::bad_alloc);
            else
                EXPECT_THROW(std::rethrow_exception(raised), CFileException);
            EXPECT_TRUE(sys.OpenDescriptors().empty()) << "a descriptor is left open";
            EXPECT_FALSE(SignalsHeld()) << "the signals still wait";
        }
    }

    // What is no regular file is refused the same way.
    CFile folder;
    EXPECT_THROW(folder.Open(dir.Path()), CFileException);
    EXPECT_FALSE(SignalsHeld());
}

TEST(FileContract, CloseLetsGoOfAFileOnlyLookedAt)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    WriteFile(path, "0123456789");
    FaultySysCalls sys;
    CFile file(sys);
    file.Look(path);
    EXPECT_TRUE(SignalsHeld());
    file.Close();
    EXPECT_TRUE(sys.OpenDescriptors().empty());
    EXPECT_FALSE(SignalsHeld());
    file.Close(); // nothing open: nothing to do
    EXPECT_FALSE(SignalsHeld());

    // And the file can be opened again by the same object.
    EXPECT_EQ(file.Open(path), 10U);
    EXPECT_TRUE(SignalsHeld());
    file.Close();
    EXPECT_FALSE(SignalsHeld());
}

TEST(FileContract, TrySetLengthReportsNothingWhateverFails)
{
    TempDir dir;
    const std::string path = dir / "clip.mp4";
    for (const int error : {EIO, ENOMEM}) {
        SCOPED_TRACE(error);
        WriteFile(path, "0123456789");
        FaultySysCalls sys;
        CFile file(sys);
        file.Open(path);
        const int cut = static_cast<int>(sys.Events().size());
        sys.FailAt(static_cast<std::size_t>(cut), error);
        sys.FailAt(static_cast<std::size_t>(cut) + 1, error);
        if (error == ENOMEM)
            EXPECT_THROW(file.SetLength(4), std::bad_alloc);
        else
            EXPECT_THROW(file.SetLength(4), CFileException);
        file.TrySetLength(4); // would end the program if anything left it
        EXPECT_EQ(sys.Count(FaultySysCalls::Call::ftruncate), 2);
        file.TrySetLength(4); // and the file is still there to cut
        file.Close();
        EXPECT_EQ(ReadFile(path), "0123");
    }
}

} // namespace
