#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Asks the user for the files of a batch, in a window modal to owner; the full
// paths (UTF-8, as the core takes them) in the chooser's order, none when the
// user cancels.
using ChooseFiles = std::function<std::vector<std::string>(HWND owner)>;

// The system's open-file chooser, set up as desktop/FileChooserSettings.h
// says (its title the system's own): explorer style, no read-only box. The
// selection buffer starts at firstCapacity characters (plenty for thousands
// of files by default); when a selection does not fit, it grows and the
// chooser asks again.
std::vector<std::string> ChooseFilesInDialog(HWND owner);

// The system calls behind the chooser; replaceable, for tests.
struct ChooserCalls {
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEW) = nullptr;
    DWORD(WINAPI* extendedError)() = nullptr;
};
ChooserCalls SystemChooserCalls();
std::vector<std::string> ChooseFilesWithBuffer(HWND owner, std::size_t firstCapacity,
                                               const ChooserCalls& calls = SystemChooserCalls());

// The full paths of an explorer-style selection: one full path, or a folder
// followed by names, each ending in a zero, the last followed by another.
// The folder and a name are joined with one "\", none when the folder ends
// in one (or, holding no "\", in "/").
std::vector<std::wstring> PathsFromSelection(const std::wstring& selection);
