/*
 * Converts by the locale's encoding; passing the size spares text a terminating null.
 */
#include "desktop/qt/CoreText.h"

#include <QByteArray>

QString FromCoreText(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToCoreText(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}
