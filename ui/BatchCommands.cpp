#include "ui/BatchCommands.h"

#include "framework/CoreText.h"
#include "ui/BatchProgress.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList ChooseFilesInDialog(QWidget* owner)
{
    // The chooser lives only as long as the choice: its file system model
    // need not watch the files while the batch rewrites them.
    QFileDialog chooser(owner);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    chooser.setDefaultSuffix(QStringLiteral("Media"));
    // Videos come in too many formats to list: the entry shows every file.
    chooser.setNameFilter(QStringLiteral("Video Files (*)"));
    chooser.selectFile(QStringLiteral("*.*"));
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.selectedFiles();
}

void WalkFiles(QWidget* owner, const QStringList& paths, const FileOperation& operation,
               const std::function<std::string()>& readKey)
{
    BatchProgress progress(owner, paths.size());
    for (qsizetype done = 0; done < paths.size(); ++done) {
        if (!progress.Continue(done))
            return;
        const QString& path = paths[done];
        // A file deleted or moved since it was chosen is passed over quietly.
        if (!QFileInfo::exists(path))
            continue;
        // The field cannot change during the batch (every window it brings up
        // is modal), but it is read for each file all the same.
        const std::string key = readKey();
        operation(ToCoreText(path), key);
    }
}
