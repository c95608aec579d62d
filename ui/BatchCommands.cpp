// The commands behind Encrypt and Decrypt: choose files, then run the per-file
// operation on each of them in turn.
#include "ui/FileLockDialog.h"

#include "app/MessageBox.h"
#include "core/FileLock.h"
#include "core/Messages.h"
#include "ui/BatchProgress.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>

namespace {

void ReportInvalidKey()
{
    const std::string_view text = Messages::kInvalidKey;
    AfxMessageBox(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())), MB_OK);
}

} // namespace

void CFileLockDialog::OnEncrypt()
{
    RunBatch([](const std::string& path, const std::string& key) { EncryptFile(path, key); });
}

void CFileLockDialog::OnDecrypt()
{
    RunBatch([](const std::string& path, const std::string& key) {
        if (DecryptFile(path, key) == DecryptResult::invalidKey)
            ReportInvalidKey();
    });
}

void CFileLockDialog::RunBatch(const Operation& operation)
{
    QStringList paths;
    {
        // The chooser lives only as long as the choice: its file system model
        // need not watch the files while the batch rewrites them.
        QFileDialog chooser(this);
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFiles);
        chooser.setDefaultSuffix(QStringLiteral("Media"));
        // Videos come in too many formats to list: the entry shows every file.
        chooser.setNameFilter(tr("Video Files (*)"));
        chooser.selectFile(QStringLiteral("*.*"));
        if (chooser.exec() != QDialog::Accepted)
            return;
        paths = chooser.selectedFiles();
    }
    RunBatch(operation, paths);
}

void CFileLockDialog::RunBatch(const Operation& operation, const QStringList& paths)
{
    CBatchProgress progress(this, paths.size());
    for (qsizetype done = 0; done < paths.size(); ++done) {
        if (!progress.Continue(done))
            return;
        const QString& path = paths[done];
        // A file deleted or moved since it was chosen is passed over quietly.
        if (!QFileInfo::exists(path))
            continue;
        // The field cannot change during the batch (every window it brings up
        // is modal), but it is read for each file all the same.
        const std::string key = ReadKey();
        operation(QFile::encodeName(path).toStdString(), key);
    }
}
