/*
 * Converts between the UTF-8 text of the core and the UTF-16 text of Windows. Widen is strict and
 * gives nothing for malformed input, while Narrow accepts any sequence of units. Both let a lone
 * surrogate through in its three-byte form, so a file name that holds one survives, and whatever
 * Widen accepts Narrow turns back into the same bytes.
 */
#include "core/Utf16.h"

#include <cstdint>

namespace {

bool IsContinuation(unsigned char byte)
{
    // The top two bits of a continuation byte are 10; the other six carry data.
    return (byte & 0xC0) == 0x80;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::wstring> Widen(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t code;
        char32_t least;
        // The lead byte gives the length and the first bits; least is the smallest code that needs
        // that length.
        if (lead < 0x80) {
            length = 1, code = lead, least = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // Checked before the loop below, which would otherwise read past the end of a cut
        // sequence.
        if (text.size() - i < length)
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (!IsContinuation(byte))
                return std::nullopt;
            code = (code << 6) | (byte & 0x3F);
        }
        // C0 80 decodes to 0, which is below 0x80 and so refused.
        if (code < least || code > 0x10FFFF)
            return std::nullopt; // an overlong form or beyond Unicode
        if (code >= 0x10000) {
            // For U+1F600 this leaves 0xF600: the upper ten bits give D83D, the lower ten DE00.
            code -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (code >> 10));
            out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            // A surrogate in its three-byte form stands for itself; a pair of
            // them would be a second spelling of a 4-byte character.
            if (IsLowSurrogate(code) && !out.empty() && IsHighSurrogate(static_cast<char32_t>(out.back())))
                return std::nullopt;
            out += static_cast<wchar_t>(code);
        }
        i += length;
    }
    return out;
}

std::string Narrow(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (IsHighSurrogate(unit) && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
            if (IsLowSurrogate(next)) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                // The pair's second unit is used up as well.
                ++i;
                continue;
            }
        }
        // Also takes a surrogate without its partner: D800 becomes ED A0 80.
        AppendUtf8(out, unit);
    }
    return out;
}
