#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text crosses between the core (or the shared desktop layer) and the widgets
// here and nowhere else. Their texts and paths are bytes in the locale's
// encoding (the file system's, as QFile::encodeName gives them).
QString FromCoreText(std::string_view text);
std::string ToCoreText(const QString& text);
