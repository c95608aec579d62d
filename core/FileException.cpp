/*
 * Turns a cause or system error number into an exception whose message is already made.
 */
#include "core/FileException.h"

#include "core/Messages.h"

#include <utility>

// The message reads m_strFileName, as fileName is moved from; m_strFileName must stay declared
// before m_message.
CFileException::CFileException(Cause cause, int osError, std::string fileName)
    : m_cause(cause)
    , m_lOsError(osError)
    , m_strFileName(std::move(fileName))
    , m_message(Messages::FormatFileError(cause, m_strFileName))
{
}

void CFileException::ThrowOsError(int osError, const std::string& fileName)
{
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}
