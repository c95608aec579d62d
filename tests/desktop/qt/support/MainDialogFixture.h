#pragma once

// A test of the program's dialogs: the user's configuration lives in a fresh
// temporary folder.

#include "GuiFixture.h"
#include "desktop/qt/FileLockDialog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

class ConfigFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(m_config.isValid());
        // The XDG configuration folder is looked up anew for each reading.
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        GuiFixture::TearDown();
    }

    // Writes the user's DefaultKey setting (the raw line after "DefaultKey=").
    void WriteDefaultKeyLine(const QByteArray& value)
    {
        ASSERT_TRUE(QDir(m_config.path()).mkpath(QStringLiteral("Tarnwell")));
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nDefaultKey=" + value + "\n");
    }

    QString SettingsFile() const { return m_config.filePath(QStringLiteral("Tarnwell/Quorvel.ini")); }

    QTemporaryDir m_config;
    QByteArray m_savedConfigHome;
};

// A test of the main dialog: one, not yet shown, that is the application's
// main window for the length of the test.
class MainDialogFixture : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        m_dialog = std::make_unique<CFileLockDialog>();
        AfxGetApp()->m_pMainWnd = m_dialog.get();
    }

    void TearDown() override
    {
        m_dialog.reset();
        ConfigFixture::TearDown();
    }

    std::unique_ptr<CFileLockDialog> m_dialog;
};
