#include "desktop/qt/Settings.h"

#include "desktop/DefaultKey.h"

#include <QFile>
#include <QStandardPaths>

#include <filesystem>

QString DefaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnwell/Quorvel.ini");
}

QString ReadDefaultKey()
{
    const std::filesystem::path file(QFile::encodeName(DefaultKeyFile()).toStdString());
    // Text without a byte order mark is UTF-8, whatever the locale, as the
    // key field's text is.
    return QString::fromStdString(ReadDefaultKeyFile(file, KeyEncoding{}));
}
