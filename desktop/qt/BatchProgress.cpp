#include "desktop/qt/BatchProgress.h"

#include "desktop/DesktopMessages.h"
#include "desktop/qt/CoreText.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BatchProgressWindow::BatchProgressWindow(QWidget* owner, qsizetype fileCount)
    : QDialog(owner)
    , total(fileCount)
{
    setWindowTitle(QCoreApplication::applicationName());
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("batchProgress"));

    label = new QLabel(this);
    bar = new QProgressBar(this);
    bar->setRange(0, kScale);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchProgressWindow::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    SetDone(0);
}

void BatchProgressWindow::SetDone(qsizetype done)
{
    label->setText(FromCoreText(
        DesktopMessages::FilesDoneText(static_cast<std::size_t>(done), static_cast<std::size_t>(total))));
    // In 64 bits: done * kScale cannot overflow for any list that fits in memory.
    const auto scaled = total > 0 ? static_cast<qint64>(done) * kScale / total : 0;
    bar->setValue(static_cast<int>(scaled));
}

void BatchProgressWindow::reject()
{
    // The batch notices between two chunks of files and then closes the
    // window itself; hiding it now would unblock the main dialog while files
    // are being processed.
    stopRequested = true;
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setEnabled(false);
}

BatchProgress::BatchProgress(QWidget* ownerWindow)
    : owner(ownerWindow)
{
}

BatchProgress::~BatchProgress() = default;

void BatchProgress::Show(std::size_t done, std::size_t total)
{
    if (!window) {
        window = std::make_unique<BatchProgressWindow>(owner, static_cast<qsizetype>(total));
        window->show();
    }
    window->SetDone(static_cast<qsizetype>(done));
    // The window is modal: the events handled here reach it, and nothing else
    // that takes input, so no second command can start meanwhile.
    QCoreApplication::processEvents();
}
