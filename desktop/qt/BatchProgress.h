#pragma once

#include <QDialog>

#include <cstddef>
#include <memory>

class QLabel;
class QProgressBar;

// The window that shows how far a long batch has got: "files done of files
// chosen" and a Cancel button. Cancel, Escape and the close box only ask the
// batch to stop: the window stays up, and keeps the main dialog blocked,
// until the batch has finished the files in hand and destroys the window.
class BatchProgressWindow : public QDialog
{
    Q_OBJECT
public:
    BatchProgressWindow(QWidget* owner, qsizetype fileCount);

    void SetDone(qsizetype done);
    bool StopRequested() const { return stopRequested; }

    // The progress bar's scale: it counts in thousandths of the batch.
    static constexpr int kScale = 1000;

public slots:
    void reject() override;

private:
    qsizetype total;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;
    bool stopRequested = false;
};

// The progress window as the main dialog's rules ask for it (the port's
// progress, desktop/DesktopPort.h); when it comes up and is brought up to
// date is theirs (desktop/ProgressPacing.h).
class BatchProgress
{
public:
    explicit BatchProgress(QWidget* ownerWindow);
    ~BatchProgress();
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // Brings the window up, modal to the owner, the first time; shows done of
    // total and lets the window repaint and take the user's input.
    void Show(std::size_t done, std::size_t total);
    bool Cancelled() const { return window && window->StopRequested(); }
    void Close() { window.reset(); }

private:
    QWidget* owner;
    std::unique_ptr<BatchProgressWindow> window;
};
