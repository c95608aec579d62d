// How a system error becomes a cause, and the text each cause shows, with
// the file name or "an unnamed file" in place of "%1".

#include "core/FileException.h"
#include "core/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

constexpr int kNoErrno = 0; // no system error is sorted into this cause

struct CauseRow {
    int osError;
    CFileException::Cause cause;
    const char* text; // for the file /v/a b.mp4
};

const CauseRow kRows[] = {
    {kNoErrno, CFileException::none, "No error occurred."},
    {EINVAL, CFileException::genericException, "An unknown error occurred while accessing /v/a b.mp4."},
    {ENOENT, CFileException::fileNotFound, "/v/a b.mp4 was not found."},
    {ENOTDIR, CFileException::badPath, "/v/a b.mp4 contains an invalid path."},
    {ENAMETOOLONG, CFileException::badPath, "/v/a b.mp4 contains an invalid path."},
    {ELOOP, CFileException::badPath, "/v/a b.mp4 contains an invalid path."},
    {EMFILE, CFileException::tooManyOpenFiles,
     "/v/a b.mp4 could not be opened because there are too many open files."},
    {ENFILE, CFileException::tooManyOpenFiles,
     "/v/a b.mp4 could not be opened because there are too many open files."},
    {EACCES, CFileException::accessDenied, "Access to /v/a b.mp4 was denied."},
    {EPERM, CFileException::accessDenied, "Access to /v/a b.mp4 was denied."},
    {EROFS, CFileException::accessDenied, "Access to /v/a b.mp4 was denied."},
    {ETXTBSY, CFileException::accessDenied, "Access to /v/a b.mp4 was denied."},
    {EISDIR, CFileException::accessDenied, "Access to /v/a b.mp4 was denied."},
    {EBADF, CFileException::invalidFile, "An invalid file handle was associated with /v/a b.mp4."},
    {kNoErrno, CFileException::removeCurrentDir,
     "/v/a b.mp4 could not be removed because it is the current directory."},
    {kNoErrno, CFileException::directoryFull,
     "/v/a b.mp4 could not be created because the directory is full."},
    {kNoErrno, CFileException::badSeek, "Seek failed on /v/a b.mp4"},
    {EIO, CFileException::hardIO, "A hardware I/O error was reported while accessing /v/a b.mp4."},
    {EWOULDBLOCK, CFileException::sharingViolation,
     "A sharing violation occurred while accessing /v/a b.mp4."},
    {ENOLCK, CFileException::lockViolation, "A locking violation occurred while accessing /v/a b.mp4."},
    {ENOSPC, CFileException::diskFull, "Disk full while accessing /v/a b.mp4."},
    {EDQUOT, CFileException::diskFull, "Disk full while accessing /v/a b.mp4."},
    {EFBIG, CFileException::diskFull, "Disk full while accessing /v/a b.mp4."},
    {kNoErrno, CFileException::endOfFile, "An attempt was made to access /v/a b.mp4 past its end."},
};

std::string Unnamed(std::string text)
{
    const std::string name = "/v/a b.mp4";
    if (const auto at = text.find(name); at != std::string::npos)
        text.replace(at, name.size(), "an unnamed file");
    return text;
}

TEST(FileErrorText, CauseAndTextOfEverySystemError)
{
    for (const CauseRow& row : kRows) {
        SCOPED_TRACE("cause " + std::to_string(row.cause) + ", errno " + std::to_string(row.osError));
        if (row.osError != kNoErrno) {
            EXPECT_EQ(CFileException::OsErrorToCause(row.osError), row.cause);
        }

        const CFileException named(row.cause, row.osError, "/v/a b.mp4");
        EXPECT_EQ(named.GetErrorMessage(), row.text);
        EXPECT_STREQ(named.what(), row.text);
        EXPECT_EQ(named.m_lOsError, row.osError);
        EXPECT_EQ(named.m_strFileName, "/v/a b.mp4");

        const CFileException unnamed(row.cause, -1, "");
        EXPECT_EQ(unnamed.GetErrorMessage(), Unnamed(row.text));
    }
}

TEST(FileErrorText, OddCausesAndNamesStayReadable)
{
    // A name is put in once, as it is, even when it looks like a placeholder.
    EXPECT_EQ(CFileException(CFileException::fileNotFound, ENOENT, "%1%1.mp4").GetErrorMessage(),
              "%1%1.mp4 was not found.");
    // A cause outside the table reads as the unknown error.
    EXPECT_EQ(Messages::FormatFileError(99, "x"), "An unknown error occurred while accessing x.");
    EXPECT_EQ(Messages::FormatFileError(-1, ""),
              "An unknown error occurred while accessing an unnamed file.");
}

} // namespace
