#pragma once

// A test of the desktop program: the user's configuration lives in a fresh
// temporary folder, and no window may be left open at the end.

#include "app/FileLockApp.h"
#include "ui/FileLockDialog.h"
#include "ui/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class GuiFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        ASSERT_NE(AfxGetApp(), nullptr);
        // QSettings works out the XDG folders once per process; setPath is
        // what reliably moves the user's INI files afterwards.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        m_savedLauncher = AfxGetApp()->m_helpLauncher;
    }

    void TearDown() override
    {
        AfxGetApp()->m_helpLauncher = m_savedLauncher;
        AfxGetApp()->m_pMainWnd = nullptr;
        QCoreApplication::processEvents();
        EXPECT_TRUE(VisibleTopLevelWindows().isEmpty()) << "a window was left open";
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
    CFileLockApp::HelpLauncher m_savedLauncher;
};

// A test of the main dialog: one, not yet shown, that is the application's
// main window for the length of the test.
class MainDialogFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_dialog = std::make_unique<CFileLockDialog>();
        AfxGetApp()->m_pMainWnd = m_dialog.get();
    }

    void TearDown() override
    {
        m_dialog.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<CFileLockDialog> m_dialog;
};

