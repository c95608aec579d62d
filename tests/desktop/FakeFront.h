#pragma once

// A front of the main dialog's rules for the tests: a port
// (desktop/DesktopPort.h) that records what it shows and is asked.

#include "desktop/DesktopPort.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a front shows and is asked, recorded.
struct FakeFront {
    std::vector<std::string> chosen;
    std::optional<std::string> keyField = std::string("Abcdefgh");
    int choosers = 0;
    int keyReads = 0;
    std::vector<std::string> boxes;
    std::function<void(std::string_view text)> onBox; // run as each box comes up
    std::vector<std::pair<std::string, std::string>> helpOpened;
    bool helpLaunches = true;
    int aboutBoxes = 0;
    std::vector<std::size_t> progressShown;
    std::size_t progressTotal = 0;
    std::size_t cancelAt = SIZE_MAX; // the user asks to stop once this many files are shown done
    int progressClosed = 0;
    std::size_t endAfter = SIZE_MAX; // the program is to end once asked more often
    std::size_t endAsked = 0;
    int dialogEnded = 0; // times the front was asked to end the dialog
    // The handed files' line and tooltip as last shown; empty: hidden.
    std::string handedLine;
    std::string handedList;
    int handedLineShown = 0; // times the line was shown or hidden

    DesktopPort Port()
    {
        DesktopPort port;
        port.chooseFiles = [this] {
            ++choosers;
            return chosen;
        };
        port.readKeyField = [this] {
            ++keyReads;
            return keyField;
        };
        port.showBox = [this](std::string_view text) {
            boxes.emplace_back(text);
            if (onBox)
                onBox(text);
        };
        port.openHelp = [this](std::string_view page, std::string_view anchor) {
            helpOpened.emplace_back(page, anchor);
            return helpLaunches;
        };
        port.showProgress = [this](std::size_t done, std::size_t total) {
            progressShown.push_back(done);
            progressTotal = total;
        };
        port.progressCancelled = [this] {
            return !progressShown.empty() && progressShown.back() >= cancelAt;
        };
        port.closeProgress = [this] { ++progressClosed; };
        port.endRequested = [this] { return ++endAsked > endAfter; };
        port.endDialog = [this] { ++dialogEnded; };
        port.openAboutBox = [this] { ++aboutBoxes; };
        // The tests' paths are the system's: on Windows "\" ends a folder.
        port.folderSeparators = "/\\";
        port.showHandedFiles = [this](std::string_view text, std::string_view fullList) {
            handedLine = text;
            handedList = fullList;
            ++handedLineShown;
        };
        return port;
    }
};
