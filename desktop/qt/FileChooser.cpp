#include "desktop/qt/FileChooser.h"

#include "desktop/FileChooserSettings.h"

#include <QFileDialog>
#include <QLayout>
#include <QSettings>

#include <string_view>

namespace {

QString Text(std::string_view ascii)
{
    return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

// Qt's own chooser keeps its last folder, history and sidebar in a settings
// file of its own (QtProject.conf, in Qt's native settings format under the
// configuration folder), and reads it back at the next start. The program
// writes nothing but the chosen files: that format's user files go where no
// file can be made (below a device, which is no folder even for root), so
// they are neither read nor written. The program's own settings are in the
// INI format, which keeps its path.
void KeepChooserStateUnsaved()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// Whether the chooser that ran was Qt's own: a desktop's chooser (GTK, the
// portal) leaves Qt's widgets unmade.
bool WasQtsOwnChooser(const QFileDialog& chooser)
{
    return chooser.layout() != nullptr;
}

} // namespace

ChosenFiles ChooseFilesInDialog(QWidget* owner)
{
    KeepChooserStateUnsaved();
    // The chooser lives only as long as the choice: its file system model
    // need not watch the files while the batch rewrites them. Where the
    // platform theme offers the desktop's chooser (GTK, the portal), that one
    // opens; elsewhere Qt's own.
    QFileDialog chooser(owner);
    chooser.setWindowTitle(Text(FileChooserSettings::kTitle));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    chooser.setDefaultSuffix(Text(FileChooserSettings::kDefaultExtension));
    // The one entry shows every file, and its label alone is shown.
    chooser.setNameFilter(Text(FileChooserSettings::kFilterName) + QStringLiteral(" (*)"));
    chooser.setOption(QFileDialog::HideNameFilterDetails);
    chooser.selectFile(Text(FileChooserSettings::kFirstName));
    if (chooser.exec() != QDialog::Accepted)
        return {};
    // Qt's own chooser gives the default suffix to a typed name without one,
    // and makes sure the file exists. For a desktop's chooser Qt would add it
    // afterwards to every chosen name without a dot, picked files included,
    // and so name files that do not exist: there, names come as chosen.
    if (!WasQtsOwnChooser(chooser))
        chooser.setDefaultSuffix(QString());
    return ChosenFiles(chooser.selectedUrls());
}
