// A file with the read-only attribute is refused untouched (access denied,
// its path), by Encrypt and by Decrypt. The tests run as a user who may not
// write such a file (tools/wine-run sees to it under wine).

#include "Caught.h"
#include "TestFiles.h"
#include "WinTestFiles.h"

#include "core/FileLock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kKey = "RdOnly-1";
const std::string kPlain = "ORIGINAL"
                           "-read-only-content";

TEST(ReadOnly, FileWithTheReadOnlyAttributeIsRefusedUntouched)
{
    TempDir dir;
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "Encrypt" : "Decrypt");
        const std::string path = dir / (encrypt ? "plain.mp4" : "locked.mp4");
        const std::string content = encrypt ? kPlain : Locked(kPlain, kKey);
        WriteFile(path, content);
        SetReadOnly(path, true);

        int reports = 0;
        const auto error = CaughtFromOperation(encrypt, path, kKey, reports);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::accessDenied);
        EXPECT_EQ(error->m_lOsError, ERROR_ACCESS_DENIED);
        EXPECT_EQ(error->m_strFileName, path);
        EXPECT_EQ(error->GetErrorMessage(), "Access to " + path + " was denied.");
        EXPECT_EQ(reports, 0);
        EXPECT_EQ(ReadFile(path), content);

        SetReadOnly(path, false);
        EXPECT_FALSE(CaughtFromOperation(encrypt, path, kKey, reports).has_value());
        EXPECT_EQ(ReadFile(path), encrypt ? Locked(kPlain, kKey) : kPlain);
    }
}

} // namespace
