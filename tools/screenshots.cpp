// quorvel-screenshots OUTDIR: draws the main dialog and the About box on
// Qt's offscreen platform, as the program shows them with no settings, and
// writes OUTDIR/main-dialog.png, OUTDIR/main-dialog-with-files.png (four
// files handed to it, as by `Quorvel FILE...`) and OUTDIR/about-box.png.

#include "desktop/qt/AboutBox.h"
#include "desktop/qt/FileLockApp.h"
#include "desktop/qt/FileLockDialog.h"

#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

bool Shoot(QWidget& window, const QString& file)
{
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(file, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel-screenshots OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "quorvel-screenshots: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No user settings: the key field shows the built-in DefaultKey.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);

    CFileLockApp app(argc, argv);
    // Captions as the installed program has them, not this tool's name.
    app.m_pszExeName = QStringLiteral("Quorvel");
    QApplication::setApplicationName(app.m_pszExeName);

    CFileLockDialog dialog;
    app.m_pMainWnd = &dialog;
    bool ok = Shoot(dialog, QDir(outDir).filePath(QStringLiteral("main-dialog.png")));

    dialog.HandFiles({"/home/ann/Videos/holiday.mp4", "/home/ann/Videos/birthday.mkv",
                      "/home/ann/Videos/school play.avi", "/home/ann/Videos/garden.webm"});
    ok = Shoot(dialog, QDir(outDir).filePath(QStringLiteral("main-dialog-with-files.png"))) && ok;
    dialog.HandFiles({});

    CAboutBox about(&dialog);
    ok = Shoot(about, QDir(outDir).filePath(QStringLiteral("about-box.png"))) && ok;

    app.m_pMainWnd = nullptr;
    return ok ? 0 : 1;
}
