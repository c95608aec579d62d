#pragma once

#include <exception>
#include <string>
#include <string_view>

// What kind of failure left an operation, and the text that tells the user.
enum class FailureKind { fileError, outOfMemory, other };

struct FailureDescription {
    FailureKind kind;
    std::string text;
};

// Describes a failure that left EncryptFile or DecryptFile, for whichever
// front reports it:
// - a CFileException: its cause's text, naming fileName when the error names
//   a file (empty: the error's own name), else "an unnamed file";
// - std::bad_alloc: "Out of memory." (made without allocating);
// - anything else: the generic file-error text naming fileName. A front may
//   word this one its own way.
FailureDescription DescribeFailure(std::exception_ptr failure, std::string_view fileName = {});

// The same for a report that names the file before the text, as the command
// line's "FILE: MESSAGE" does: where the text would name the file, it speaks
// of "the file" instead; an error that names no file reads as above.
FailureDescription DescribeFailureAfterName(std::exception_ptr failure);
