#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text crosses between the core and the widgets here and nowhere else. The
// core's texts and paths are bytes in the locale's encoding (the file
// system's, as QFile::encodeName gives them).
QString FromCoreText(std::string_view text);
std::string ToCoreText(const QString& text);
