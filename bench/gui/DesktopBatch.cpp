/*
 * Times the same encrypt and decrypt passes over one set of files in three ways: through the
 * dialog's handlers in this process, and through the command line program with its default options
 * and with one job. Each timed run encrypts and then decrypts, so the next run starts from
 * unlocked files again. An event filter on the application counts progress repaints during the
 * dialog's runs. The verdict compares the medians of the dialog and the default command line; the
 * one-job times are only printed.
 */
#include "bench/gui/DesktopBatch.h"

#include "bench/BenchFiles.h"
#include "bench/RunCli.h"
#include "bench/Stats.h"
#include "desktop/qt/BatchProgress.h"
#include "desktop/qt/FileLockDialog.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kKey = "benchkey";

// Counts the repaints of the progress window's text.
class ProgressPaints : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application, so it sees events for all kinds of objects; the
        // casts leave only labels whose top-level window is the progress window.
        if (event->type() == QEvent::Paint) {
            auto* label = qobject_cast<QLabel*>(watched);
            if (label && qobject_cast<BatchProgressWindow*>(label->window()))
                ++count;
        }
        // False lets the event go on to its receiver, so counting doesn't stop the painting.
        return false;
    }
};

} // namespace

bool MeasureDesktopBatch(const std::string& cli, const std::string& dir, unsigned files, unsigned rounds)
{
    constexpr std::size_t kSize = 4096;
    const std::string folder = dir + "/desktop-batch";
    std::filesystem::create_directory(folder);
    const std::string keyFile = dir + "/desktop-key";
    // The temporary stream is closed at the end of this statement, so the key is written out
    // before a command line run reads it. No newline follows it.
    std::ofstream(keyFile, std::ios::binary) << kKey;

    std::vector<std::string> paths;
    QStringList chosen;
    for (unsigned i = 0; i < files; ++i) {
        paths.push_back(folder + "/f" + std::to_string(i));
        chosen << QFile::decodeName(paths.back().c_str());
        MakeBenchFile(paths.back(), i, kSize);
    }

    CFileLockDialog dialog;
    dialog.m_editKey->setText(QString::fromLatin1(kKey));
    // Captures chosen by reference, so the list must outlive the dialog's use of it; being
    // declared earlier, it is destroyed after the dialog.
    dialog.m_chooseFiles = [&chosen](QWidget*) { return chosen; };
    dialog.show();
    // Handles the events pending after show() now, so that they don't fall into the first run.
    QApplication::processEvents();
    ProgressPaints paints;
    QApplication::instance()->installEventFilter(&paints);

    // The target is quorvel-cli as a user runs it, at its defaults; one
    // file after another (--jobs 1) is shown beside it.
    const std::vector<std::string> defaults;
    const std::vector<std::string> oneAtATime = {"--jobs", "1"};
    // One of each first, not measured: the first writes allocate.
    dialog.OnEncrypt();
    dialog.OnDecrypt();
    RunCliOnFiles(cli, "encrypt", keyFile, paths, defaults);
    RunCliOnFiles(cli, "decrypt", keyFile, paths, defaults);

    std::vector<double> desktop, commandLine, commandLineOneAtATime;
    double desktopSeconds = 0;
    // Drops the repaints of the unmeasured run, so that the count covers the same runs as
    // desktopSeconds.
    paints.count = 0;
    // From the chooser's return (the seam hands the files over at once) to
    // the last file's report, for Encrypt and then Decrypt.
    const auto runDesktop = [&] {
        desktop.push_back(TimeIt([&] {
            dialog.OnEncrypt();
            dialog.OnDecrypt();
        }));
        desktopSeconds += desktop.back();
    };
    const auto runCli = [&](const std::vector<std::string>& options, std::vector<double>& times) {
        times.push_back(TimeIt([&] {
            RunCliOnFiles(cli, "encrypt", keyFile, paths, options);
            RunCliOnFiles(cli, "decrypt", keyFile, paths, options);
        }));
    };
    for (unsigned round = 0; round < rounds; ++round) {
        // Odd rounds run the three in reverse, so neither end of the order always falls to the
        // same one. With 3 rounds the dialog goes first in rounds 0 and 2, and last in round 1.
        if (round % 2 == 0) {
            runDesktop();
            runCli(defaults, commandLine);
            runCli(oneAtATime, commandLineOneAtATime);
        } else {
            runCli(oneAtATime, commandLineOneAtATime);
            runCli(defaults, commandLine);
            runDesktop();
        }
    }
    QApplication::instance()->removeEventFilter(&paints);
    dialog.hide();
    // Checks each file with the index and size it was made with, after the last decrypt and
    // outside the timing.
    for (unsigned i = 0; i < files; ++i)
        CheckBenchFile(paths[i], i, kSize);

    const double n = files;
    // For example, medians of 0.55 s and 0.50 s give 1.1, which meets the target; with 1,000
    // files, 0.55 s is printed as 550 us per file.
    const double ratio = Median(desktop) / Median(commandLine);
    std::printf("\nBatch of %u files of 4 KiB, lock + unlock (%u rounds):\n", files, rounds);
    std::printf("  main dialog, Encrypt + Decrypt          %7.3f s  (%.1f us per file)\n", Median(desktop),
                Median(desktop) / n * 1e6);
    std::printf("  quorvel-cli encrypt + decrypt           %7.3f s  (%.1f us per file)\n",
                Median(commandLine), Median(commandLine) / n * 1e6);
    std::printf("  quorvel-cli --jobs 1 encrypt + decrypt  %7.3f s  (%.1f us per file)\n",
                Median(commandLineOneAtATime), Median(commandLineOneAtATime) / n * 1e6);
    std::printf("  progress repainted %d times in %.1f s of batches (%.1f a second)\n", paints.count,
                desktopSeconds, paints.count / desktopSeconds);
    std::printf("  ratio %.3f (target <= 1.2: %s)\n", ratio, ratio <= 1.2 ? "met" : "NOT MET");
    return ratio <= 1.2;
}
