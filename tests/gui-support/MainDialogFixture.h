#pragma once

// A test of the program's dialogs: the user's configuration lives in a fresh
// temporary folder.

#include "gui-support/GuiFixture.h"
#include "ui/FileLockDialog.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class ConfigFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(m_config.isValid());
        // QSettings works out the XDG folders once per process; setPath is
        // what reliably moves the user's INI files afterwards.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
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
