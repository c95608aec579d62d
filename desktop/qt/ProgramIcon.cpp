#include "desktop/qt/ProgramIcon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

QIcon LoadProgramIcon()
{
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        QFile file(QStringLiteral(":/icons/quorvel-%1.png").arg(size));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // With the format given and detection off, the reader takes the
        // built-in PNG handler instead of asking every image plugin first.
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
