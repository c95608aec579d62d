#pragma once

// The chooser behind Encrypt and Decrypt; the batch itself is the main
// dialog's rules (desktop/MainDialog.h).

#include <QStringList>

#include <functional>

class QWidget;

// Asks the user for the files of a batch, in a window modal to owner; an
// empty list when the user cancels.
using ChooseFiles = std::function<QStringList(QWidget* owner)>;

// The open-file chooser, the desktop's where the platform theme gives one,
// else Qt's own: several existing files, the default suffix "Media" (for a
// typed name, in Qt's own), "*.*" in the name box at first, the one filter
// "Video Files". Returns the full paths in the order the chooser gives them.
// Nothing of the chooser's state is saved.
QStringList ChooseFilesInDialog(QWidget* owner);
