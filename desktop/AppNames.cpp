#include "desktop/AppNames.h"

AppNames DeriveAppNames(std::string_view executablePath, std::string_view separators)
{
    const std::size_t lastSeparator = executablePath.find_last_of(separators);
    const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::string_view fileName = executablePath.substr(nameStart);
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0;

    AppNames names;
    names.folder = std::string(executablePath.substr(0, nameStart));
    names.exeName = std::string(hasExtension ? fileName.substr(0, dot) : fileName);
    return names;
}
