// The text each cause shows, with the file name, "an unnamed file" or, after
// a name already shown, "the file" in place of "%1". How a system's errors become causes: posix/ and win/.

#include "core/FileException.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text of every cause, for the file /v/a b.mp4 and for a report that
// has named it already.
const struct {
    CFileException::Cause cause;
    const char* text;
    const char* afterName; // for a report that names the file before the text
} kRows[] = {
    {CFileException::none, "No error occurred.", "No error occurred."},
    {CFileException::genericException, "An unknown error occurred while accessing /v/a b.mp4.",
     "An unknown error occurred while accessing the file."},
    {CFileException::fileNotFound, "/v/a b.mp4 was not found.", "The file was not found."},
    {CFileException::badPath, "/v/a b.mp4 contains an invalid path.", "The file contains an invalid path."},
    {CFileException::tooManyOpenFiles,
     "/v/a b.mp4 could not be opened because there are too many open files.",
     "The file could not be opened because there are too many open files."},
    {CFileException::accessDenied, "Access to /v/a b.mp4 was denied.", "Access to the file was denied."},
    {CFileException::invalidFile, "An invalid file handle was associated with /v/a b.mp4.",
     "An invalid file handle was associated with the file."},
    {CFileException::removeCurrentDir, "/v/a b.mp4 could not be removed because it is the current directory.",
     "The file could not be removed because it is the current directory."},
    {CFileException::directoryFull, "/v/a b.mp4 could not be created because the directory is full.",
     "The file could not be created because the directory is full."},
    {CFileException::badSeek, "Seek failed on /v/a b.mp4", "Seek failed on the file"},
    {CFileException::hardIO, "A hardware I/O error was reported while accessing /v/a b.mp4.",
     "A hardware I/O error was reported while accessing the file."},
    {CFileException::sharingViolation, "A sharing violation occurred while accessing /v/a b.mp4.",
     "A sharing violation occurred while accessing the file."},
    {CFileException::lockViolation, "A locking violation occurred while accessing /v/a b.mp4.",
     "A locking violation occurred while accessing the file."},
    {CFileException::diskFull, "Disk full while accessing /v/a b.mp4.",
     "Disk full while accessing the file."},
    {CFileException::endOfFile, "An attempt was made to access /v/a b.mp4 past its end.",
     "An attempt was made to access the file past its end."},
};

std::string Unnamed(std::string text)
{
    const std::string name = "/v/a b.mp4";
    if (const auto at = text.find(name); at != std::string::npos)
        text.replace(at, name.size(), "an unnamed file");
    return text;
}

TEST(FileErrorText, TextOfEveryCause)
{
    for (const auto& row : kRows) {
        SCOPED_TRACE("cause " + std::to_string(row.cause));
        const CFileException named(row.cause, 42, "/v/a b.mp4");
        EXPECT_EQ(named.GetErrorMessage(), row.text);
        EXPECT_STREQ(named.what(), row.text);
        EXPECT_EQ(named.m_lOsError, 42);
        EXPECT_EQ(named.m_strFileName, "/v/a b.mp4");

        const CFileException unnamed(row.cause, -1, "");
        EXPECT_EQ(unnamed.GetErrorMessage(), Unnamed(row.text));

        EXPECT_EQ(Messages::FormatFileErrorAfterName(row.cause), row.afterName);
    }
}

TEST(FileErrorText, OddCausesAndNamesStayReadable)
{
    // A name is put in once, as it is, even when it looks like a placeholder.
    EXPECT_EQ(CFileException(CFileException::fileNotFound, 2, "%1%1.mp4").GetErrorMessage(),
              "%1%1.mp4 was not found.");
    // A cause outside the table reads as the unknown error.
    EXPECT_EQ(Messages::FormatFileError(99, "x"), "An unknown error occurred while accessing x.");
    EXPECT_EQ(Messages::FormatFileError(-1, ""),
              "An unknown error occurred while accessing an unnamed file.");
    EXPECT_EQ(Messages::FormatFileErrorAfterName(99), "An unknown error occurred while accessing the file.");
}

} // namespace
