/*
 * Turns the raw bytes of a name into one line of displayable UTF-8, and counts or cuts such text.
 * ShownName consumes its input from the front: SequenceAt decodes the next sequence, and the
 * result decides whether it is copied or escaped, with AppendHex writing the bytes that have no
 * letter escape. Nothing is kept between calls.
 */
#include "desktop/ShownName.h"

#include "desktop/AppNames.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at the start of bytes, and its code
// point; 0 when the first byte starts none.
std::size_t SequenceAt(std::string_view bytes, char32_t& code)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Needs at least one byte; the loop in ShownName ends before the view is empty.
    const std::uint8_t first = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (first < 0x80) {
        code = first;
        return 1;
    }
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        code = first & 0x1F;
        min = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        code = first & 0x0F;
        min = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        code = first & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end: C0 AF decodes to 0x2F,
    // below the minimum 0x80, so it counts as invalid.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendHex(std::string& text, std::uint8_t byte)
{
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    text += "\\x";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
}

} // namespace

std::string ShownName(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t code = 0;
        const std::size_t length = SequenceAt(bytes, code);
        if (length == 0) {
            AppendHex(shown, static_cast<std::uint8_t>(bytes.front()));
            // Drops a single byte, so that decoding resumes right behind it: E2 41 becomes
            // "\xE2A", with the "A" kept.
            bytes.remove_prefix(1);
            continue;
        }
        if (code == '\n')
            shown += "\\n";
        else if (code == '\r')
            shown += "\\r";
        else if (code == '\t')
            shown += "\\t";
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            for (std::size_t i = 0; i < length; ++i)
                AppendHex(shown, static_cast<std::uint8_t>(bytes[i]));
        else
            shown.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return shown;
}

std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    // "é" is C3 A9: only C3 counts, giving 1.
    for (const char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string_view NameOf(std::string_view path, std::string_view separators)
{
    // The result is a view into path, so the caller's text must outlive it. A lone "/" is not
    // trimmed.
    std::string_view trimmed = path;
    // A folder's separator at its end ("C:" keeps its ":").
    if (trimmed.size() > 1 && trimmed.back() != ':'
        && separators.find(trimmed.back()) != std::string_view::npos)
        trimmed.remove_suffix(1);
    const std::string_view name = trimmed.substr(NameStart(trimmed, separators));
    return name.empty() ? path : name;
}
