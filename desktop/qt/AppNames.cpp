/*
 * Derives the names from the path's core text, splitting at "/".
 */
#include "desktop/qt/AppNames.h"

#include "desktop/qt/CoreText.h"

AppNames DeriveAppNames(const QString& executablePath)
{
    return DeriveAppNames(ToCoreText(executablePath), kPosixFolderSeparators);
}
