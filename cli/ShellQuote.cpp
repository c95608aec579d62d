#include "cli/ShellQuote.h"

#include <cstddef>
#include <cstdint>

namespace cli {

namespace {

// The Unicode format characters that can disguise a name without showing:
// the bidirectional controls, the zero-width characters, the byte order
// mark and the line and paragraph separators.
bool IsFormatCharacter(std::uint32_t code)
{
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// The format character whose UTF-8 sequence starts at text[i], or 0.
std::uint32_t FormatCharacterAt(std::string_view text, std::size_t i)
{
    if (text.size() - i < 3)
        return 0;
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[k]));
    };
    if ((byte(i) & 0xF0u) != 0xE0u || (byte(i + 1) & 0xC0u) != 0x80u || (byte(i + 2) & 0xC0u) != 0x80u)
        return 0;
    const std::uint32_t code =
        ((byte(i) & 0x0Fu) << 12) | ((byte(i + 1) & 0x3Fu) << 6) | (byte(i + 2) & 0x3Fu);
    return IsFormatCharacter(code) ? code : 0;
}

// The length of the valid UTF-8 sequence at text[i] that encodes a character
// that is neither a control character nor a format character, or 0 when
// there is none.
std::size_t PrintableSequence(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x20 || lead == 0x7F)
        return 0;
    if (lead < 0x80)
        return 1;
    std::size_t length;
    std::uint32_t code;
    std::uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool valid = code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    const bool c1Control = code >= 0x80 && code <= 0x9F;
    return valid && !c1Control && !IsFormatCharacter(code) ? length : 0;
}

void AppendEscape(std::string& out, unsigned char byte)
{
    static constexpr char kLetters[] = "abtnvfr"; // for \a (7) to \r (13)
    out += '\\';
    if (byte >= '\a' && byte <= '\r') {
        out += kLetters[byte - '\a'];
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// A backslash, "u" and four hexadecimal digits: the form in which the
// shell reads the character back.
void AppendCharacterEscape(std::string& out, std::uint32_t code)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 0xFu];
}

} // namespace

bool ShowsAsItIs(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = PrintableSequence(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ShellEscaped(std::string_view text)
{
    std::string out = "$'";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = PrintableSequence(text, i);
        if (length == 0) {
            if (const std::uint32_t format = FormatCharacterAt(text, i)) {
                AppendCharacterEscape(out, format);
                i += 3;
                continue;
            }
            AppendEscape(out, static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (text[i] == '\'' || text[i] == '\\')
            out += '\\';
        out.append(text.substr(i, length));
        i += length;
    }
    out += '\'';
    return out;
}

} // namespace cli
