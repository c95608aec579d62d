#include "ui/Settings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

QString ReadDefaultKey()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarnwell"),
                             QStringLiteral("Quorvel"));
    const QVariant value = settings.value(QStringLiteral("DefaultKey"), QStringLiteral("brisonet"));
    // The INI reader splits an unquoted value at commas; a key may hold them.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}
