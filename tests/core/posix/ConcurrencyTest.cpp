// Two programs racing on the same files never corrupt one. (A file that
// another program has is refused untouched: ExclusiveTest.)

#include "Caught.h"
#include "ChildProcess.h"
#include "OtherPrograms.h"
#include "TestFiles.h"

#include "core/FileLock.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

const std::string kKey = "Race-Key";

// Exit codes of a racing child.
enum RaceExit { kRaceOk = 0, kRaceInvalidKey = 1, kRaceOtherError = 2, kRaceGaveUp = 3 };

// Encrypts and decrypts every file again and again. A file the other
// child holds is skipped on Encrypt; a Decrypt it owes (after its own
// Encrypt) is retried until it gets through, so that it leaves every file
// with as many layers as it found.
int Race(const std::vector<std::string>& paths, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& path : paths) {
            try {
                EncryptFile(path, kKey);
            } catch (const CFileException& error) {
                if (error.m_cause == CFileException::sharingViolation)
                    continue;
                return kRaceOtherError;
            }
            for (int attempt = 0;; ++attempt) {
                if (attempt == 1000000)
                    return kRaceGaveUp;
                bool invalid = false;
                try {
                    invalid = DecryptFile(path, kKey) == DecryptResult::invalidKey;
                } catch (const CFileException& error) {
                    if (error.m_cause != CFileException::sharingViolation)
                        return kRaceOtherError;
                    ::sched_yield();
                    continue;
                }
                if (invalid)
                    return kRaceInvalidKey;
                break;
            }
        }
    }
    return kRaceOk;
}

TEST(OtherProcess, TwoProgramsRacingOnTheSameFilesCorruptNone)
{
    TempDir dir;
    const RacedFiles files(dir);

    const pid_t first = StartChild([&] { return Race(files.paths, 150); });
    const pid_t second = StartChild([&] { return Race(files.paths, 150); });
    EXPECT_EQ(WaitChild(first), kRaceOk);
    EXPECT_EQ(WaitChild(second), kRaceOk);
    files.ExpectAsTheyWere();
}

} // namespace
