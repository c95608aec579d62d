#pragma once

// The chooser behind Encrypt and Decrypt; the batch itself is the main
// dialog's rules (desktop/MainDialog.h).

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <utility>

class QWidget;

// The files a chooser returns, as URLs: a URL keeps the bytes of a name that
// is not UTF-8 (percent-encoded), which a path in a QString cannot. Paths
// (as a test gives them) become file URLs.
struct ChosenFiles {
    ChosenFiles() = default;
    ChosenFiles(QList<QUrl> chosen)
        : urls(std::move(chosen))
    {
    }
    ChosenFiles(const QStringList& paths)
    {
        for (const QString& path : paths)
            urls.push_back(QUrl::fromLocalFile(path));
    }
    QList<QUrl> urls;
};

// Asks the user for the files of a batch, in a window modal to owner; none
// when the user cancels.
using ChooseFiles = std::function<ChosenFiles(QWidget* owner)>;

// The open-file chooser, the desktop's where the platform theme gives one,
// else Qt's own, set up as desktop/FileChooserSettings.h says (the default
// suffix only for a typed name, in Qt's own). Returns the files' URLs in the
// order the chooser gives them. Nothing of the chooser's state is saved.
ChosenFiles ChooseFilesInDialog(QWidget* owner);
