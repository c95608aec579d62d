// How the system's error numbers (errno) sort into the file error causes.

#include "core/FileException.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Pairs an errno with the cause expected for it. On Linux EWOULDBLOCK is the same number as
// EAGAIN, so that row stands for both names.
const struct {
    int osError;
    CFileException::Cause cause;
} kRows[] = {
    {EINVAL, CFileException::genericException},
    {EXDEV, CFileException::genericException},
    {ENOENT, CFileException::fileNotFound},
    {ESTALE, CFileException::fileNotFound},
    {ENOTDIR, CFileException::badPath},
    {ENAMETOOLONG, CFileException::badPath},
    {ELOOP, CFileException::badPath},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENFILE, CFileException::tooManyOpenFiles},
    {EACCES, CFileException::accessDenied},
    {EPERM, CFileException::accessDenied},
    {EROFS, CFileException::accessDenied},
    {ETXTBSY, CFileException::accessDenied},
    {EISDIR, CFileException::accessDenied},
    {EBADF, CFileException::invalidFile},
    {EIO, CFileException::hardIO},
    {ENXIO, CFileException::hardIO},
    {ENODEV, CFileException::hardIO},
    {EWOULDBLOCK, CFileException::sharingViolation},
    {ENOLCK, CFileException::lockViolation},
    {ENOSPC, CFileException::diskFull},
    {EDQUOT, CFileException::diskFull},
    {EFBIG, CFileException::diskFull},
};

TEST(ErrorCauses, EverySystemErrorGoesToTheCauseOfItsMeaning)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // number tells which row failed.
    for (const auto& row : kRows) {
        EXPECT_EQ(CFileException::OsErrorToCause(row.osError), row.cause) << "errno " << row.osError;
        // Turns the throw into a value that the checks below can compare: for the ENOENT row,
        // fileNotFound, ENOENT and the path as passed, space included.
        const CFileException thrown = [&] {
            try {
                CFileException::ThrowOsError(row.osError, "/v/a b.mp4");
            } catch (const CFileException& error) {
                return error;
            }
            // Reached only when ThrowOsError returns without throwing. No row expects cause none
            // or number 0, so the checks below then fail.
            return CFileException(CFileException::none, 0, "");
        }();
        EXPECT_EQ(thrown.m_cause, row.cause);
        EXPECT_EQ(thrown.m_lOsError, row.osError);
        EXPECT_EQ(thrown.m_strFileName, "/v/a b.mp4");
    }
}

} // namespace
