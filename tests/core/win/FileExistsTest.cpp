// A look that fails for another reason than "not there" is no answer: it
// raises the file error, with the path, instead of passing the file over.
#include "Caught.h"

#include "core/FileExists.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A share on a server that cannot be reached (Windows says the network path
// was not found; wine, that the device type is wrong): the file may well be
// there, so the batch must stop rather than pass it over.
TEST(FileExists, AShareThatCannotBeReachedIsAFileErrorNamingThePath)
{
    const std::string path = "\\\\quorvel-no-such-server.invalid\\share\\clip.avi";
    const std::optional<CFileException> error = CaughtFileError([&] { FileExists(path); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_strFileName, path);
    EXPECT_NE(error->m_cause, CFileException::fileNotFound);
    EXPECT_NE(error->m_lOsError, -1);
}
