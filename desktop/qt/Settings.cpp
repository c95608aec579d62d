#include "desktop/qt/Settings.h"

#include "desktop/DefaultKey.h"

#include <QFile>
#include <QStandardPaths>

std::filesystem::path DefaultKeyFile()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return DefaultKeyFileIn(QFile::encodeName(config).toStdString());
}

QString ReadDefaultKey()
{
    // Text without a byte order mark is UTF-8, whatever the locale, as the
    // key field's text is.
    return QString::fromStdString(ReadDefaultKeyFile(DefaultKeyFile(), KeyEncoding{}));
}
