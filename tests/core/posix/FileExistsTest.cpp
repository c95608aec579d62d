// A look that fails for another reason than "not there" is no answer: it
// raises the file error, with the path, instead of passing the file over.
#include "Caught.h"
#include "TestFiles.h"

#include "core/FileExists.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(FileExists, AnyOtherFailureToLookIsAFileErrorNamingThePath)
{
    TempDir dir;
    // A loop of symbolic links: no name at its end can be looked at.
    ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);

    const struct {
        std::string path;
        int error;
    } cases[] = {
        {dir / "loop-a", ELOOP},
        {(dir / "loop-a") + "/clip.avi", ELOOP},
        {dir / std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<CFileException> error = CaughtFileError([&] { FileExists(c.path); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::badPath);
        EXPECT_EQ(error->m_lOsError, c.error);
        EXPECT_EQ(error->m_strFileName, c.path);
    }
}
