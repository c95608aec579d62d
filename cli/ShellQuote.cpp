#include "cli/ShellQuote.h"

#include <cstddef>
#include <cstdint>

namespace {

// Characters that change how the text around them shows without showing
// themselves: the bidirectional controls, which can turn a name round, the
// zero-width characters and marks, the byte order mark, and the line and
// paragraph separators.
bool IsFormatCharacter(std::uint32_t code)
{
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF || code == 0x2028 || code == 0x2029;
}

// The length of the valid UTF-8 sequence at text[i], with the character it
// encodes in code, or 0 when there is none.
std::size_t DecodeSequence(std::string_view text, std::size_t i, std::uint32_t& code)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length;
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
    return valid ? length : 0;
}

// The length of the valid UTF-8 sequence at text[i] that encodes a character
// that shows as itself (no control character, C0, DEL or C1, and no format
// character), or 0 when there is none.
std::size_t PrintableSequence(std::string_view text, std::size_t i)
{
    std::uint32_t code = 0;
    const std::size_t length = DecodeSequence(text, i, code);
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    return length != 0 && !control && !IsFormatCharacter(code) ? length : 0;
}

void AppendCodePoint(std::string& out, std::uint32_t code)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 0xFu];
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
            std::uint32_t code = 0;
            const std::size_t encoded = DecodeSequence(text, i, code);
            if (encoded != 0 && IsFormatCharacter(code)) {
                AppendCodePoint(out, code);
                i += encoded;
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
