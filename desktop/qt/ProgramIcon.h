#pragma once

#include "res/IconSizes.h"

#include <QIcon>
#include <QList>

// The sizes, in pixels, at which the resources hold the program icon
// (IDI_MAIN): :/icons/quorvel-N.png for every size of res/icons/sizes, made
// from one SVG.
inline const QList<int> kProgramIconSizes(kIconSizes.begin(), kIconSizes.end());

// The program icon at every size the resources hold. The images are read by
// Qt's built-in PNG reader, named outright, so that no image plugin is
// loaded to find out which one reads them.
QIcon LoadProgramIcon();
