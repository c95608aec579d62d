#include "ui/BatchProgress.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CBatchProgressWindow::CBatchProgressWindow(QWidget* owner, qsizetype total)
    : QDialog(owner), m_total(total)
{
    setWindowTitle(QCoreApplication::applicationName());
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("batchProgress"));

    m_label = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, kScale);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBatchProgressWindow::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    SetDone(0);
}

void CBatchProgressWindow::SetDone(qsizetype done)
{
    m_label->setText(tr("%1 of %2 files done").arg(done).arg(m_total));
    // In 64 bits: done * kScale cannot overflow for any list that fits in memory.
    const auto scaled = m_total > 0 ? static_cast<qint64>(done) * kScale / m_total : 0;
    m_bar->setValue(static_cast<int>(scaled));
}

void CBatchProgressWindow::reject()
{
    // The batch notices between two files and then closes the window itself;
    // hiding it now would unblock the main dialog while a file is being
    // processed.
    m_stopRequested = true;
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setEnabled(false);
}

CBatchProgress::CBatchProgress(QWidget* owner, qsizetype total)
    : m_owner(owner), m_total(total)
{
    m_clock.start();
}

CBatchProgress::~CBatchProgress() = default;

bool CBatchProgress::Continue(qsizetype done)
{
    if (!m_window) {
        if (m_clock.elapsed() < kShowAfterMs)
            return true;
        m_window = std::make_unique<CBatchProgressWindow>(m_owner, m_total);
        m_window->show();
    }
    m_window->SetDone(done);
    // The window is modal: the events handled here reach it, and nothing else
    // that takes input, so no second command can start meanwhile.
    QCoreApplication::processEvents();
    return !m_window->StopRequested();
}
