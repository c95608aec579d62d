#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

class QLabel;
class QProgressBar;

// The window that shows how far a long batch has got: "files done of files
// chosen" and a Cancel button. Cancel, Escape and the close box only ask the
// batch to stop: the window stays up, and keeps the main dialog blocked,
// until the batch has finished the file it is on and destroys the window.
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

// A batch's progress, kept by the routine that walks the files. Nothing is
// shown and no event is handled until the batch has run for
// kShowAfterMs; from then on a BatchProgressWindow, modal to the owner, is
// brought up to date between two files, at most once every kUpdateEveryMs,
// however fast the files go. Destroying the object destroys the window,
// also when a failure leaves the batch.
class BatchProgress
{
public:
    static constexpr qint64 kShowAfterMs = 1000;
    static constexpr qint64 kUpdateEveryMs = 50; // at most 20 times a second

    BatchProgress(QWidget* ownerWindow, qsizetype fileCount);
    ~BatchProgress();
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // Called between two files with the number of files done so far; when
    // its time has come, updates the window and lets it repaint and take the
    // user's input. False once the user has asked to stop.
    bool Continue(qsizetype done);

private:
    QWidget* owner;
    qsizetype total;
    QElapsedTimer clock;
    qint64 lastUpdateMs = 0;
    std::unique_ptr<BatchProgressWindow> window;
};
