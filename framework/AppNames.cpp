#include "framework/AppNames.h"

AppNames DeriveAppNames(const QString& executablePath)
{
    // On this system only "/" separates folders; "\" and ":" are ordinary
    // characters of a file name.
    const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
    const QString fileName = executablePath.mid(nameStart);
    // The extension is everything from the name's last "."; a name without
    // one (or whose only "." leads it, as in a hidden file) is taken whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > 0;

    AppNames names;
    names.exeName = hasExtension ? fileName.left(dot) : fileName;
    names.helpFilePath =
        (hasExtension ? executablePath.left(nameStart + dot) : executablePath) + QStringLiteral(".HLP");
    return names;
}
