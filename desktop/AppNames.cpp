/*
 * Splits an executable's path into its folder and its bare name by searching the text alone,
 * without asking the file system.
 */
#include "desktop/AppNames.h"

#include <string>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::size_t NameStart(std::string_view path, std::string_view separators)
{
    std::string folderEnds(separators);
    // The colon leaves the general search, since only a drive's colon may end a folder.
    const bool drives = std::erase(folderEnds, ':') > 0;
    const std::size_t last = path.find_last_of(folderEnds);
    if (last != std::string_view::npos)
        return last + 1;
    if (drives && path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
        return 2;
    return 0;
}

AppNames DeriveAppNames(std::string_view executablePath, std::string_view separators)
{
    const std::size_t nameStart = NameStart(executablePath, separators);
    const std::string_view fileName = executablePath.substr(nameStart);
    const std::size_t dot = fileName.rfind('.');
    // "C:\Apps\Tool.v2.exe" gives "Tool.v2": only the last extension goes.
    const bool hasExtension = dot != std::string_view::npos && dot > 0;

    AppNames names;
    names.folder = std::string(executablePath.substr(0, nameStart));
    names.exeName = std::string(hasExtension ? fileName.substr(0, dot) : fileName);
    return names;
}
