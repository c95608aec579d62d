/*
 * Sorts a captured exception by rethrowing it into typed catch clauses, which pick the failure
 * kind and the user's text; the two functions differ in how that text refers to the file.
 */
#include "core/FailureText.h"

#include "core/FileException.h"
#include "core/Messages.h"

#include <new>

FailureDescription DescribeFailure(std::exception_ptr failure, std::string_view fileName)
{
    try {
        // std::rethrow_exception must not be given a null pointer, so a null failure skips the
        // throw and ends at the generic text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        if (fileName.empty() || error.m_strFileName.empty())
            return {FailureKind::fileError, error.GetErrorMessage()};
        // Only the cause is taken from the error: the path it carries gives way to fileName.
        return {FailureKind::fileError, Messages::FormatFileError(error.m_cause, fileName)};
    } catch (const std::bad_alloc&) {
        // Short enough to live inside the string itself: no allocation.
        return {FailureKind::outOfMemory, std::string(Messages::kOutOfMemory)};
    } catch (...) {
    }
    return {FailureKind::other, Messages::FormatFileError(CFileException::genericException, fileName)};
}

FailureDescription DescribeFailureAfterName(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        if (error.m_strFileName.empty())
            return {FailureKind::fileError, error.GetErrorMessage()};
        return {FailureKind::fileError, Messages::FormatFileErrorAfterName(error.m_cause)};
    } catch (const std::bad_alloc&) {
        return {FailureKind::outOfMemory, std::string(Messages::kOutOfMemory)};
    } catch (...) {
    }
    // Reached with a null failure, or after the empty catch has swallowed an exception of another
    // type.
    return {FailureKind::other, Messages::FormatFileErrorAfterName(CFileException::genericException)};
}
