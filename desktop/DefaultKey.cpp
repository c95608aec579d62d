#include "desktop/DefaultKey.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSection = "[General]";
constexpr std::string_view kName = "DefaultKey=";

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A line without the blanks and control characters at its end (the CR of a
// CRLF line end among them).
std::string_view TrimEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || IsControl(line.back())))
        line.remove_suffix(1);
    return line;
}

std::string_view TrimStart(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

std::string ValueOf(std::string_view rest)
{
    std::size_t end = 0;
    while (end < rest.size() && !IsControl(rest[end]))
        ++end;
    std::string_view value = rest.substr(0, end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

} // namespace

std::optional<std::string> FindDefaultKey(std::string_view iniText)
{
    if (iniText.starts_with(kByteOrderMark))
        iniText.remove_prefix(kByteOrderMark.size());

    std::optional<std::string> found;
    bool inGeneral = true; // lines before the first section belong to [General]
    while (!iniText.empty()) {
        const std::size_t newline = iniText.find('\n');
        const std::string_view line = iniText.substr(0, newline);
        iniText.remove_prefix(newline == std::string_view::npos ? iniText.size() : newline + 1);

        const std::string_view indented = TrimStart(line);
        if (indented.starts_with('[')) {
            inGeneral = TrimEnd(indented) == kSection;
            continue;
        }
        if (inGeneral && indented.starts_with(kName))
            found = ValueOf(indented.substr(kName.size()));
    }
    return found;
}

std::string ReadDefaultKeyFile(const std::filesystem::path& iniFile)
{
    std::ifstream file(iniFile, std::ios::binary);
    if (file) {
        try {
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (std::optional<std::string> key = FindDefaultKey(text))
                return *key;
        } catch (const std::ios_base::failure&) {
            // Unreadable (a folder, an I/O error): as if it were not there.
        }
    }
    return std::string(kFallbackDefaultKey);
}
