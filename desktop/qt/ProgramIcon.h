#pragma once

#include <QIcon>
#include <QList>

// The sizes, in pixels, at which the resources hold the program icon
// (IDI_MAIN): :/icons/quorvel-N.png, made from one SVG.
inline const QList<int> kProgramIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The program icon at every size the resources hold. The images are read by
// Qt's built-in PNG reader, named outright, so that no image plugin is
// loaded to find out which one reads them.
QIcon LoadProgramIcon();
