// The one text for a failure that leaves an operation, as both fronts show
// it: which failures are file errors, which name is put in, and what the
// rest read as.

#include "core/FailureText.h"
#include "core/FileException.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Checks how an exception becomes a kind and a message, from tables of failures with the results
// expected. Raised packs each failure into an exception_ptr, and each test passes its rows to one
// describing function and compares both fields. The first test covers a front that may supply a
// file name, the second a message shown after the name. The two shared file errors differ in
// whether they carry a path, which decides if any name may appear.
struct FailureCase {
    const char* name;
    // Type-erased, so that one table can hold file errors, standard exceptions and even a plain
    // int.
    std::exception_ptr failure;
    std::string fileName; // as the front names the file, or empty
    FailureKind kind;
    std::string text;
};

// Keeps the static type of its argument, so the failure can be caught as that type later, without
// a throw here.
template <typename Failure>
std::exception_ptr Raised(Failure failure)
{
    return std::make_exception_ptr(std::move(failure));
}

// One error with a path and one without: a name from the front replaces the path of the first but
// is not added to the second.
const CFileException kWriteFailed(CFileException::diskFull, -1, "/home/user/videos/clip.mp4");
const CFileException kCutFailed(CFileException::badSeek, 22, "");

// The front's name wins over the error's own: with "clip.mp4" the full path is gone, with "" it is
// back. Out of memory names no file, and other failures show neither their type nor their own
// "boom".
TEST(FailureText, OneTextForEachKindOfFailure)
{
    const FailureCase cases[] = {
        // Errors of writing carry the full path; a front may show the path as given.
        {"FileErrorNamedAsGiven", Raised(kWriteFailed), "clip.mp4", FailureKind::fileError,
         "Disk full while accessing clip.mp4."},
        {"FileErrorWithItsOwnName", Raised(kWriteFailed), "", FailureKind::fileError,
         "Disk full while accessing /home/user/videos/clip.mp4."},
        {"UnnamedFileErrorStaysUnnamed", Raised(kCutFailed), "clip.mp4", FailureKind::fileError,
         "Seek failed on an unnamed file"},
        {"UnnamedFileError", Raised(kCutFailed), "", FailureKind::fileError,
         "Seek failed on an unnamed file"},
        {"OutOfMemory", Raised(std::bad_alloc()), "clip.mp4", FailureKind::outOfMemory, "Out of memory."},
        {"OutOfMemoryArray", Raised(std::bad_array_new_length()), "", FailureKind::outOfMemory,
         "Out of memory."},
        {"OtherException", Raised(std::runtime_error("boom")), "clip.mp4", FailureKind::other,
         "An unknown error occurred while accessing clip.mp4."},
        {"OtherExceptionUnnamed", Raised(std::logic_error("boom")), "", FailureKind::other,
         "An unknown error occurred while accessing an unnamed file."},
        {"NotAnException", Raised(42), "clip.mp4", FailureKind::other,
         "An unknown error occurred while accessing clip.mp4."},
    };
    // The trace puts the row's name into a failed check, as all rows share these lines.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FailureDescription description = DescribeFailure(c.failure, c.fileName);
        EXPECT_EQ(description.kind, c.kind);
        EXPECT_EQ(description.text, c.text);
    }
}

// No name is passed here, so fileName is empty in each row. Where a name would stand inside the
// sentence it reads "the file", even though kWriteFailed has a path; "/v/gone.mp4" is left out,
// giving "The file was not found." An error without a name keeps its text from the first test.
TEST(FailureText, AfterTheNameTheFileIsNotNamedAgain)
{
    const FailureCase cases[] = {
        {"FileError", Raised(kWriteFailed), "", FailureKind::fileError,
         "Disk full while accessing the file."},
        {"NameAtTheStart", Raised(CFileException(CFileException::fileNotFound, 2, "/v/gone.mp4")), "",
         FailureKind::fileError, "The file was not found."},
        {"UnnamedFileErrorStaysUnnamed", Raised(kCutFailed), "", FailureKind::fileError,
         "Seek failed on an unnamed file"},
        {"OutOfMemory", Raised(std::bad_alloc()), "", FailureKind::outOfMemory, "Out of memory."},
        {"OtherException", Raised(std::runtime_error("boom")), "", FailureKind::other,
         "An unknown error occurred while accessing the file."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the failure alone, so the text cannot depend on a name given by the front.
        const FailureDescription description = DescribeFailureAfterName(c.failure);
        EXPECT_EQ(description.kind, c.kind);
        EXPECT_EQ(description.text, c.text);
    }
}

} // namespace
