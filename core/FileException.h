#pragma once

#include <exception>
#include <string>

// The error every failed file step raises: why it failed (the cause), the
// system's error number (-1 when the system reported none) and the file it
// concerns. The file name is empty for steps that only know a handle
// (moving the position, setting the length, closing).
class CFileException : public std::exception
{
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(Cause cause, int osError, std::string fileName);

    // Sorts a system error number into the cause of the same meaning: errno
    // on Linux, a Windows error code on Windows (each file layer has its map).
    static Cause OsErrorToCause(int osError);
    [[noreturn]] static void ThrowOsError(int osError, const std::string& fileName);

    // The cause's text with the file name (or "an unnamed file") for "%1".
    const std::string& GetErrorMessage() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;

private:
    std::string m_message;
};
