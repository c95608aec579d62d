#pragma once

#include <QString>

#include <filesystem>

// The key the main dialog's field holds at opening: the setting DefaultKey
// (desktop/DefaultKey.h) of the user's INI file (DefaultKeyFileIn) under
// the XDG configuration folder ($XDG_CONFIG_HOME, else ~/.config),
// "brisonet" when it is absent, empty when its DefaultKey cannot be used.
// Never written.
QString ReadDefaultKey();

// Where that file is (DefaultKeyFileIn).
std::filesystem::path DefaultKeyFile();
