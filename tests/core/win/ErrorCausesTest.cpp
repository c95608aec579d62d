// How Windows error codes sort into the file error causes.

#include "core/FileException.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Each row pairs one Windows error with the cause expected for it, and the test below walks the
// whole table, so a new mapping needs only a new row. The first three rows expect genericException
// outright, which pins those codes to the general cause and makes a move to a more specific one
// show up as a failure.
const struct {
    DWORD error;
    CFileException::Cause cause;
} kRows[] = {
    {ERROR_INVALID_PARAMETER, CFileException::genericException},
    {ERROR_NOT_ENOUGH_MEMORY, CFileException::genericException},
    {ERROR_FILE_TOO_LARGE, CFileException::genericException},
    {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
    {ERROR_PATH_NOT_FOUND, CFileException::badPath},
    {ERROR_INVALID_DRIVE, CFileException::badPath},
    {ERROR_INVALID_NAME, CFileException::badPath},
    {ERROR_BAD_PATHNAME, CFileException::badPath},
    {ERROR_DIRECTORY, CFileException::badPath},
    {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
    {ERROR_BAD_NETPATH, CFileException::badPath},
    {ERROR_BAD_NET_NAME, CFileException::badPath},
    {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    {ERROR_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_WRITE_PROTECT, CFileException::accessDenied},
    {ERROR_NETWORK_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_CANT_ACCESS_FILE, CFileException::accessDenied},
    {ERROR_INVALID_HANDLE, CFileException::invalidFile},
    {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
    {ERROR_CANNOT_MAKE, CFileException::directoryFull},
    {ERROR_SEEK, CFileException::badSeek},
    {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
    {ERROR_SEEK_ON_DEVICE, CFileException::badSeek},
    {ERROR_NOT_READY, CFileException::hardIO},
    {ERROR_CRC, CFileException::hardIO},
    {ERROR_SECTOR_NOT_FOUND, CFileException::hardIO},
    {ERROR_WRITE_FAULT, CFileException::hardIO},
    {ERROR_READ_FAULT, CFileException::hardIO},
    {ERROR_GEN_FAILURE, CFileException::hardIO},
    {ERROR_IO_DEVICE, CFileException::hardIO},
    {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
    {ERROR_USER_MAPPED_FILE, CFileException::sharingViolation},
    {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
    {ERROR_DRIVE_LOCKED, CFileException::lockViolation},
    {ERROR_LOCK_FAILED, CFileException::lockViolation},
    {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
    {ERROR_DISK_FULL, CFileException::diskFull},
    {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, CFileException::diskFull},
    {ERROR_HANDLE_EOF, CFileException::endOfFile},
};

TEST(ErrorCauses, EveryWindowsErrorGoesToTheCauseOfItsMeaning)
{
    for (const auto& row : kRows) {
        // The table holds unsigned DWORDs. One signed copy is passed to both functions and
        // compared with m_lOsError, so signed and unsigned values are not mixed.
        const int code = static_cast<int>(row.error);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the number
        // in the message tells which row failed.
        EXPECT_EQ(CFileException::OsErrorToCause(code), row.cause) << "Windows error " << code;
        try {
            // The path has a backslash and a space, and the exception must carry it back
            // unchanged. If the call returns, ADD_FAILURE records that without throwing, and the
            // loop goes on to the next row.
            CFileException::ThrowOsError(code, "C:\\v\\a b.mp4");
            ADD_FAILURE() << "nothing thrown";
        } catch (const CFileException& error) {
            EXPECT_EQ(error.m_cause, row.cause);
            EXPECT_EQ(error.m_lOsError, code);
            EXPECT_EQ(error.m_strFileName, "C:\\v\\a b.mp4");
        }
    }
}

} // namespace
