#pragma once

#include "cli/KeyText.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Where a key can come from, for each system (cli/posix, cli/win). The
// rules for a key (asked twice for encrypt, refused before it is asked
// again) are the same everywhere, in KeyInput.cpp.

// A key read, or why it could not be (the system's words).
using KeyRead = std::variant<KeyText, std::string>;

// Reads up to and including the first "\n" (or to the end) from fd, but
// stops once the line is longer than kMaxKeyLineLength: its length then
// says so. Sets errno and returns nothing when a read fails. A read that a
// signal interrupts is made again. When waitForInput is given, it is called
// before each read and waits until fd has input; when it returns false
// instead (the question must be asked again), so does ReadKeyLine, with
// errno EINTR.
std::optional<KeyText> ReadKeyLine(int fd, const std::function<bool()>& waitForInput = {});

// One read of up to size bytes from fd, with the system's own call (cli/posix:
// read(2); cli/win: the C runtime's _read): the bytes read, 0 at the end, -1
// with errno set when it fails.
long ReadFromDescriptor(int fd, char* buffer, std::size_t size);

// Whether standard input is a terminal a user types at.
bool StandardInputIsTerminal();

// The first line of the file at path.
KeyRead ReadKeyFile(const std::string& path);

// The first line of standard input, read without echo when it is a terminal.
KeyRead ReadStandardInput();

// The user's terminal, with echo off for as long as the object lives, also
// when the program is interrupted meanwhile.
class KeyPrompt
{
public:
    virtual ~KeyPrompt() = default;

    // Shows prompt and reads one line without echo; when that fails, the
    // whole message saying so.
    virtual KeyRead Ask(std::string_view prompt) = 0;
};

// Opens the terminal the user is at, whatever standard input and output
// are; when it cannot be used, the whole message saying so.
std::variant<std::unique_ptr<KeyPrompt>, std::string> OpenKeyPrompt();
