#pragma once

#include <QString>

// Names derived from the executable's path.
struct AppNames {
    QString exeName;      // file name without folder and extension: the caption of every box
    QString helpFilePath; // full path without its extension, plus ".HLP"
};
AppNames DeriveAppNames(const QString& executablePath);
