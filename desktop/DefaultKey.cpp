/*
 * Finds the default key that a user may have set in an INI file. ReadDefaultKeyFile runs the whole
 * path: it reads the file, turns its text into UTF-8, looks for the entry and checks that the
 * value makes a key of the right length. A missing file or entry yields the built-in fallback,
 * whereas a file or value that is there but cannot be used yields an empty string, so the caller
 * can tell a bad setting from none.
 */
#include "desktop/DefaultKey.h"

#include "core/KeyBlock.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kSection = "General";
constexpr std::string_view kName = "DefaultKey";

unsigned char Byte(char c)
{
    // Where char is signed, a byte such as 0xEF would be negative and spoil the comparisons and
    // shifts.
    return static_cast<unsigned char>(c);
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = Byte(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong forms, and F5 and above would lie beyond Unicode.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = Byte(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        // Catches what the lead byte alone does not show: E0 80 80 decodes to 0, below the 0x800
        // that three bytes must reach. Surrogates are refused as well.
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// UTF-16 text (without its byte order mark) in UTF-8; nothing when it is
// cut within a unit or holds a lone surrogate.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) {
        const char16_t first = Byte(bytes[i]);
        const char16_t second = Byte(bytes[i + 1]);
        // The bytes 41 00 are 0x0041 in little-endian order and 0x4100 in big-endian order.
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        // A low surrogate met here has no high one before it, because a complete pair is consumed
        // together below.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 >= bytes.size())
                return std::nullopt;
            const char16_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            // Skips the low surrogate; the loop's own step then passes the high one.
            i += 2;
            continue;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// ASCII letters in any case; other bytes as they are.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string ValueOf(std::string_view rest)
{
    // The value ends at the first NUL, or runs to the end of the line when there is none.
    std::string_view value = rest.substr(0, rest.find('\0'));
    value = Trim(value);
    // One matching pair of quotes is taken off after trimming, so blanks inside the quotes stay.
    // The size check keeps a lone quote character from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The two failures are kept apart because ReadDefaultKeyFile answers absent with the fallback key
// and unreadable with an empty string.
enum class FileRead { absent, unreadable, read };

FileRead ReadWhole(const std::filesystem::path& file, std::string& bytes)
{
    if (file.empty())
        return FileRead::absent;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // A missing file may set error too, so this test has to come before the one that treats an
    // error as unreadable.
    if (status.type() == std::filesystem::file_type::not_found)
        return FileRead::absent;
    // A folder, a device or a pipe at its place is nothing to read (a pipe
    // could hold the dialog up for ever), and neither is an endless file.
    if (error || status.type() != std::filesystem::file_type::regular)
        return FileRead::unreadable;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxIniFileSize)
        return FileRead::unreadable;
    // Binary, since text mode on Windows would alter line ends and so damage UTF-16 text.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return FileRead::unreadable;
    // The iterators read from the stream's buffer directly, where a read error can surface as an
    // exception.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return FileRead::unreadable;
    }
    // The size is checked again because the file may have grown since it was asked for.
    if (in.bad() || bytes.size() > kMaxIniFileSize)
        return FileRead::unreadable;
    return FileRead::read;
}

} // namespace

std::filesystem::path DefaultKeyFileIn(const std::filesystem::path& configFolder)
{
    // Joining to an empty folder would give a relative path, and so a file in the current
    // directory. ReadWhole takes the empty path as an absent file.
    if (configFolder.empty())
        return {};
    return configFolder / "Tarnwell" / "Quorvel.ini";
}

std::optional<std::string> IniTextAsUtf8(std::string_view fileBytes, const AnsiDecoder& decodeAnsi)
{
    // The byte order marks are tried first, as they settle the encoding without any guess.
    if (fileBytes.starts_with(kUtf16LeBom))
        return Utf16ToUtf8(fileBytes.substr(kUtf16LeBom.size()), false);
    if (fileBytes.starts_with(kUtf16BeBom))
        return Utf16ToUtf8(fileBytes.substr(kUtf16BeBom.size()), true);
    if (fileBytes.starts_with(kUtf8Bom))
        return std::string(fileBytes.substr(kUtf8Bom.size()));
    // Text without a mark that is valid UTF-8 is taken as such, pure ASCII included. With no
    // decoder at hand other bytes pass through unchanged.
    if (IsUtf8(fileBytes) || !decodeAnsi)
        return std::string(fileBytes);
    return decodeAnsi(fileBytes);
}

std::optional<std::string> FindDefaultKey(std::string_view iniText)
{
    bool inGeneral = true; // lines before the first section belong to [General]
    while (!iniText.empty()) {
        const std::size_t end = iniText.find_first_of("\r\n");
        const std::string_view line = Trim(iniText.substr(0, end));
        // Only one line-end character is removed, so CR LF leaves an empty line in between, which
        // matches nothing.
        iniText.remove_prefix(end == std::string_view::npos ? iniText.size() : end + 1);

        if (line.starts_with('[')) {
            const std::size_t close = line.find(']');
            // A header without its closing bracket leaves the current section in force; text after
            // the bracket is ignored.
            if (close != std::string_view::npos)
                inGeneral = SameName(Trim(line.substr(1, close - 1)), kSection);
            continue;
        }
        const std::size_t equals = line.find('=');
        // The first matching entry wins. The line is split at its first equals sign, so a value
        // may contain more of them: DefaultKey = "a=b" gives a=b.
        if (inGeneral && equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), kName))
            return ValueOf(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::string ReadDefaultKeyFile(const std::filesystem::path& iniFile, const KeyEncoding& encoding)
{
    std::string bytes;
    switch (ReadWhole(iniFile, bytes)) {
    case FileRead::absent:
        return std::string(kFallbackDefaultKey);
    case FileRead::unreadable:
        return {};
    case FileRead::read:
        break;
    }
    const std::optional<std::string> text = IniTextAsUtf8(bytes, encoding.decodeAnsi);
    if (!text)
        return {};
    const std::optional<std::string> value = FindDefaultKey(*text);
    if (!value)
        return std::string(kFallbackDefaultKey);
    // IniTextAsUtf8 can hand on bytes it has not checked, for instance after a UTF-8 mark.
    if (!IsUtf8(*value))
        return {};
    // The length is that of the converted key, not of the text, yet the text is what is returned.
    // Without a converter the value's own bytes are counted.
    const std::optional<std::string> key = encoding.keyBytes ? encoding.keyBytes(*value) : *value;
    return key && key->size() == kKeyLength ? *value : std::string();
}
