#include "cli/KeyText.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace cli {

void KeyText::Append(char byte)
{
    if (head.size() < kKeyLength)
        head += byte;
    ++length;
    hasZero = hasZero || byte == '\0';
}

std::optional<KeyText> ReadKeyLine(int fd, const std::function<bool()>& waitForInput)
{
    KeyText key;
    bool lastWasCr = false;
    std::array<char, 4096> buffer{};
    for (;;) {
        // Too long even if a "\r" at its end is the start of "\r\n": where
        // it ends no longer matters.
        if (key.length > kMaxKeyLineLength + (lastWasCr ? 1 : 0))
            return key;
        if (waitForInput && !waitForInput()) {
            errno = EINTR;
            return std::nullopt;
        }
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return key;
        for (ssize_t i = 0; i < got; ++i) {
            const char byte = buffer[static_cast<std::size_t>(i)];
            if (byte == '\n') {
                if (lastWasCr) {
                    // "\r\n" ends the line; the "\r" is no part of the key.
                    if (key.head.size() == key.length)
                        key.head.pop_back();
                    --key.length;
                }
                return key;
            }
            key.Append(byte);
            lastWasCr = byte == '\r';
        }
    }
}

std::optional<std::string> KeyProblem(Command command, const KeyText& key)
{
    if (key.length > kMaxKeyLineLength)
        return "the key file's first line is too long";
    if (key.hasZero)
        return "the key holds a zero byte";
    if (command == Command::encrypt && key.length != kKeyLength)
        return "encrypt needs a key of exactly 8 bytes";
    return std::nullopt;
}

} // namespace cli
