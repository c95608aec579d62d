#include "ui/BatchCommands.h"

#include "framework/CoreText.h"
#include "ui/BatchProgress.h"

#include <QFileDialog>

#include <filesystem>
#include <system_error>
#include <vector>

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
    std::vector<std::string> corePaths;
    corePaths.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        corePaths.push_back(ToCoreText(path));

    BatchProgress progress(owner, paths.size());
    WalkSteps steps;
    steps.exists = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    steps.readKey = readKey;
    steps.goOn = [&progress](std::size_t done) { return progress.Continue(static_cast<qsizetype>(done)); };
    WalkChosenFiles(corePaths, operation, steps);
}
