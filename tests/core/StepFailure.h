#pragma once

// The harness of the step-failure tests, the same on every system: each
// system's StepFailureTest.cpp has its golden sequences (GoldenSequence.h)
// and its tables of failing steps, and runs them through what is here on
// its own fault seam (the FaultySysCalls.h of tests/core/posix or
// tests/core/win). Included by that one file of each system's tests.

#include "Caught.h"
#include "FaultySysCalls.h"
#include "GoldenSequence.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using Call = FaultySysCalls::Call;
using SysError = FaultySysCalls::Error;
using GoldenStep = GoldenStepOf<Call>;
using Golden = std::span<const GoldenStep>;

const std::string kKey = "Tr4in 9!";
const std::string kPlain = "ORIGINAL"
                           "-the-middle-part-";

// ---- The golden sequences ---------------------------------------------------

// One operation on a file that holds content, when every call succeeds.
struct GoldenCase {
    const char* name;
    bool encrypt;
    std::string content;
    std::string key;
    int reports;       // of a wrong key
    std::string after; // what the file holds then
    Golden sequence;
};

// Encrypt, Encrypt of an empty file (the key block in one write, so that
// the file is only ever empty or locked), Decrypt with the key the file was
// locked with, and Decrypt with a key that does not match (nothing is
// written), with their golden sequences.
inline std::vector<GoldenCase> EveryGoldenCase(Golden encrypt, Golden emptyEncrypt, Golden decrypt,
                                               Golden wrongKey)
{
    return {
        {"Encrypt", true, kPlain, kKey, 0, Locked(kPlain, kKey), encrypt},
        {"EncryptAnEmptyFile", true, "", kKey, 0, kKey, emptyEncrypt},
        {"Decrypt", false, Locked(kPlain, kKey), kKey, 0, kPlain, decrypt},
        {"DecryptWithAWrongKey", false, Locked(kPlain, kKey), "wrongKey", 1, Locked(kPlain, kKey), wrongKey},
    };
}

// Runs the operation of c on a new file at path through sys: no error, the
// reports, exactly the calls of its golden sequence, and the file after.
inline void ExpectGolden(const GoldenCase& c, const std::string& path, FaultySysCalls& sys)
{
    WriteFile(path, c.content);
    int reports = 0;
    const auto error = CaughtFromOperation(c.encrypt, path, c.key, reports, sys);
    EXPECT_FALSE(error.has_value()) << error->what();
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(sys.Calls(), CallsOf(c.sequence));
    EXPECT_EQ(ReadFile(path), c.after);
}

// ---- Every step failing in turn ---------------------------------------------

constexpr SysError kShort = 0; // error column of a short-write row

enum class Name { given, full, none };

// What the file holds after the failure.
enum class State {
    plain,              // untouched plain file
    headerAppended,     // plain file + saved header
    partHeaderAppended, // plain file + the first 3 bytes of the saved header
    partKeyWritten,     // first 3 bytes of the key block written over the plain file, + saved header
    locked,             // completely locked
    lockedUntouched,    // locked file as it was before Decrypt
    partRestored,       // first 3 bytes restored over the key block, length kept
    restoredUncut,      // first 8 bytes restored, saved header still at the end
    restored,           // completely unlocked
};

struct StepFailure {
    const char* name;
    std::size_t step; // its place in the operation's golden sequence
    SysError error;   // kShort: the write writes 3 bytes
    CFileException::Cause cause;
    Name fileName;
    State state;
    // The calls after the failed one, which clean up.
    std::vector<Call> cleanUp;
    // The place among them of one that fails too (FaultySysCalls::kIoError).
    std::optional<std::size_t> cleanUpFailsAt = std::nullopt;
};

inline void PrintTo(const StepFailure& row, std::ostream* out)
{
    *out << row.name;
}

inline std::string RowName(const testing::TestParamInfo<StepFailure>& info)
{
    return info.param.name;
}

inline std::string Expected(State state)
{
    const std::string locked = Locked(kPlain, kKey);
    switch (state) {
    case State::plain:
    case State::restored:
        return kPlain;
    case State::headerAppended:
    case State::restoredUncut:
        return kPlain + kPlain.substr(0, 8);
    case State::partHeaderAppended:
        return kPlain + kPlain.substr(0, 3);
    case State::partKeyWritten:
        return kKey.substr(0, 3) + kPlain.substr(3) + kPlain.substr(0, 8);
    case State::locked:
    case State::lockedUntouched:
        return locked;
    case State::partRestored:
        return kPlain.substr(0, 3) + locked.substr(3);
    }
    return {};
}

// Each system's test makes a folder "sub" in dir and says how the path of
// name in dir is given through it and back there; and checks that nothing
// of the file is held any more after a failure at a call of kind failed.
std::string Roundabout(const TempDir& dir, const std::string& name);
void ExpectReleased(const FaultySysCalls& sys, const std::string& path, Call failed);

// A row of a table of failing steps: the step fails (or its write is
// short), and the operation reports the failure with its cause, system
// error and file name, leaves the file in the row's state, holds nothing of
// it, and has made the calls up to the failed one, then the clean-up, and
// nothing else.
class StepFailureFixture : public testing::TestWithParam<StepFailure>
{
protected:
    // Given in a roundabout form, so that it differs from the full path.
    const std::string& GivenPath() const { return given; }
    std::string FullPath() const { return dir / "clip.mkv"; }

    void FailEncrypt(Golden golden)
    {
        Prepare(kPlain, golden);
        int reports = 0;
        Check(CaughtFromOperation(true, GivenPath(), kKey, reports, sys), golden);
    }

    void FailDecrypt(Golden golden)
    {
        Prepare(Locked(kPlain, kKey), golden);
        int reports = 0;
        Check(CaughtFromOperation(false, GivenPath(), kKey, reports, sys), golden);
        EXPECT_EQ(reports, 0);
    }

private:
    void Prepare(const std::string& content, Golden golden)
    {
        given = Roundabout(dir, "clip.mkv");
        WriteFile(FullPath(), content);
        const StepFailure& row = GetParam();
        ASSERT_LT(row.step, golden.size());
        if (row.error == kShort) {
            ASSERT_EQ(golden[row.step].call, FaultySysCalls::kWrite) << "only a write can be short";
            sys.ShortWriteAt(row.step, 3);
        } else {
            sys.FailAt(row.step, row.error);
        }
        if (row.cleanUpFailsAt)
            sys.FailAt(row.step + 1 + *row.cleanUpFailsAt, FaultySysCalls::kIoError);
    }

    void Check(const std::optional<CFileException>& error, Golden golden) const
    {
        const StepFailure& row = GetParam();
        ASSERT_TRUE(error.has_value()) << "the failure was not reported";
        EXPECT_EQ(error->m_cause, row.cause);
        EXPECT_EQ(error->m_lOsError, row.error == kShort ? -1 : static_cast<int>(row.error));
        const std::string name = row.fileName == Name::given ? GivenPath()
            : row.fileName == Name::full                     ? FullPath()
                                                             : std::string();
        EXPECT_EQ(error->m_strFileName, name);
        EXPECT_EQ(ReadFile(FullPath()), Expected(row.state));
        ExpectReleased(sys, FullPath(), golden[row.step].call);

        // The calls up to the failed step, then the clean-up, and nothing else.
        std::vector<Call> calls = CallsOf(golden.first(row.step + 1));
        calls.insert(calls.end(), row.cleanUp.begin(), row.cleanUp.end());
        EXPECT_EQ(sys.Calls(), calls) << "failing at \"" << golden[row.step].name << '"';
    }

    TempDir dir;
    std::string given;
    FaultySysCalls sys;
};

// The golden sequences of Encrypt and of Decrypt on each system, whose
// steps its tables of failures name; each system's test instantiates the
// two suites below with its tables (INSTANTIATE_TEST_SUITE_P).
Golden EncryptSequence();
Golden DecryptSequence();

class EncryptStepFails : public StepFailureFixture
{};

TEST_P(EncryptStepFails, LeavesTheStateOfThatStep)
{
    FailEncrypt(EncryptSequence());
}

class DecryptStepFails : public StepFailureFixture
{};

TEST_P(DecryptStepFails, LeavesTheStateOfThatStep)
{
    FailDecrypt(DecryptSequence());
}

// ---- Cases of their own -----------------------------------------------------

// Encrypt of an empty file whose key block is written short (the call at
// place of emptyEncrypt): a full disk, said with the file's name, the file
// left empty by the calls of cleanUp.
inline void ExpectShortKeyBlockLeavesAnEmptyFileEmpty(Golden emptyEncrypt, std::size_t place,
                                                      const std::vector<Call>& cleanUp)
{
    TempDir dir;
    const std::string path = dir / "empty.mkv";
    WriteFile(path, "");
    FaultySysCalls sys;
    sys.ShortWriteAt(place, 3);
    int reports = 0;
    const auto error = CaughtFromOperation(true, path, kKey, reports, sys);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::diskFull);
    EXPECT_EQ(error->m_lOsError, -1);
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_EQ(ReadFile(path), "");
    std::vector<Call> calls = CallsOf(emptyEncrypt.first(place + 1));
    calls.insert(calls.end(), cleanUp.begin(), cleanUp.end());
    EXPECT_EQ(sys.Calls(), calls);
    ExpectReleased(sys, path, Call::close);
}

// Decrypt with a wrong key whose close (the call at place of wrongKey)
// fails with error: that failure is reported, with cause and no file name,
// instead of the wrong key, and the file is left as it was.
inline void ExpectAFailedCloseReportedInsteadOfTheWrongKey(Golden wrongKey, std::size_t place, SysError error,
                                                           CFileException::Cause cause)
{
    TempDir dir;
    const std::string path = dir / "clip.mkv";
    WriteFile(path, Locked(kPlain, kKey));
    FaultySysCalls sys;
    sys.FailAt(place, error);
    int reports = 0;
    const auto failure = CaughtFromOperation(false, path, "wrongKey", reports, sys);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->m_cause, cause);
    EXPECT_EQ(failure->m_strFileName, "");
    EXPECT_EQ(reports, 0);
    ExpectReleased(sys, path, Call::close);
    EXPECT_EQ(ReadFile(path), Locked(kPlain, kKey));
    EXPECT_EQ(sys.Calls(), CallsOf(wrongKey));
}

} // namespace
