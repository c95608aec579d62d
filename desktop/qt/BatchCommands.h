#pragma once

// The batch behind Encrypt and Decrypt: the user chooses files, then the
// per-file operation runs on each of them in turn.

#include "desktop/FileWalk.h"

#include <QStringList>

#include <functional>
#include <string>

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

// The walk over chosen paths (WalkChosenFiles, desktop/FileWalk.h), in
// order: a path that no longer exists is passed over quietly; readKey is
// asked anew for each file; when the batch takes long, a progress window
// modal to owner shows how far it has got and lets the user stop it between
// two files. A failure of operation ends the walk and leaves this function.
void WalkFiles(QWidget* owner, const QStringList& paths, const FileOperation& operation,
               const std::function<std::string()>& readKey);
