#include "cli/KeyText.h"

void KeyText::Append(char byte)
{
    if (head.size() < kKeyLength)
        head += byte;
    ++length;
    hasZero = hasZero || byte == '\0';
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

void KeyLine::TakeByte(char byte)
{
    m_key.Append(byte);
    m_lastWasCr = byte == '\r';
}

KeyText KeyLine::Text() const
{
    // Input that ended within what could have been a byte order mark.
    KeyText text = m_key;
    for (const char byte : m_start)
        text.Append(byte);
    return text;
}

bool KeyLine::Take(std::string_view bytes)
{
    for (const char byte : bytes) {
        if (!m_started) {
            m_start += byte;
            if (kByteOrderMark.starts_with(m_start)) {
                if (m_start.size() == kByteOrderMark.size()) {
                    m_start.clear();
                    m_started = true;
                }
                continue;
            }
            // Not a byte order mark: its bytes are the line's, this one
            // among them.
            m_started = true;
            std::string start;
            start.swap(m_start);
            if (Take(start))
                return true;
            continue;
        }
        // Too long even if a "\r" at its end is the start of "\r\n": where
        // it ends no longer matters.
        if (m_complete || m_key.length > kMaxKeyLineLength + (m_lastWasCr ? 1 : 0))
            return m_complete = true;
        if (byte == '\n') {
            if (m_lastWasCr) {
                // "\r\n" ends the line; the "\r" is no part of the key.
                if (m_key.head.size() == m_key.length)
                    m_key.head.pop_back();
                --m_key.length;
            }
            return m_complete = true;
        }
        TakeByte(byte);
    }
    return m_complete = m_complete || m_key.length > kMaxKeyLineLength + (m_lastWasCr ? 1 : 0);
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
