#pragma once

#include "cli/KeyText.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

// Where a key can come from, for each system (cli/posix, cli/win). The
// rules for a key (asked twice for encrypt, refused before it is asked
// again) are the same everywhere, in KeyInput.cpp.

namespace cli {

// A key read, or why it could not be (the system's words).
using KeyRead = std::variant<KeyText, std::string>;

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

} // namespace cli
