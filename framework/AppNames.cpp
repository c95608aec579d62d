/*
 * Converts the Qt path to core text before deriving names.
 */
#include "framework/AppNames.h"

#include "framework/CoreText.h"

AppNames DeriveAppNames(const QString& executablePath)
{
    return DeriveAppNames(ToCoreText(executablePath), kPosixFolderSeparators);
}
