#pragma once

#include "cli/Arguments.h"
#include "core/KeyBlock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The most bytes a key source's first line may hold, without its line
// ending. Reading stops one byte past it, so that an endless source (a
// device, a pipe that never ends a line) is refused at once.
inline constexpr std::uint64_t kMaxKeyLineLength = 4096;

// The first line of a key source, without its line ending ("\n" or "\r\n").
// Only a key's first 8 bytes ever count, so only those are kept; the length
// and whether a zero byte occurs anywhere in the line are kept as well, so
// that the line is judged in constant memory.
struct KeyText {
    std::string head;         // the first min(length, 8) bytes
    std::uint64_t length = 0; // bytes in the whole line
    bool hasZero = false;

    void Append(char byte);
    bool operator==(const KeyText&) const = default;
};

// The first line of a key source, built from the bytes as they are read,
// whatever each system reads them with (cli/posix, cli/win: ReadKeyLine).
// A UTF-8 byte order mark at the very start (Notepad writes one) is no
// part of the key, as in the desktop programs' Quorvel.ini.
class KeyLine
{
public:
    // Takes the bytes read next, up to the line's "\n"; true once the line
    // is complete: its "\n" has come, or it is longer than
    // kMaxKeyLineLength, so that where it ends no longer matters.
    bool Take(std::string_view bytes);
    // The line without its ending: what was taken so far, which is the
    // whole line once Take said so or the input has ended.
    KeyText Text() const;

private:
    void TakeByte(char byte);

    KeyText m_key;
    // The first bytes while they may still be a byte order mark.
    std::string m_start;
    bool m_started = false;
    bool m_lastWasCr = false;
    bool m_complete = false;
};

// Why a key cannot be used for command, or nothing when it can: a line too
// long, a zero byte, a length other than 8 for encrypt. Never quotes the key.
std::optional<std::string> KeyProblem(Command command, const KeyText& key);
