#pragma once

// Folders handed to a desktop program (on its command line, by Send To, by a
// drop): the videos under them are the next batch. Written once for both
// fronts; the main dialog's rules (desktop/MainDialog.h) call it where files
// are handed, where the line under the key group is shown, and behind
// Encrypt and Decrypt.
//
// A folder means the videos under it (desktop/VideoTypes.h, by their names'
// endings), walked by the core's rules (core/FolderWalk.h: bytewise order,
// links not followed, mounts not entered, special files skipped, each file
// once, also when a folder is handed twice or a file with its folder). The
// count is made in steps from the event loop (DesktopPort::scheduleCountStep)
// so that the dialog stays usable, and the line shows how far it got.
//
// In the batch, files handed themselves keep the rules of chosen files
// ("Invalid key" for each, a second layer when locked again); the videos
// found in folders are left alone where they already are as asked: Decrypt
// tells "Invalid key" once at the end, with how many were not locked with
// this key and the first of them; Encrypt leaves a video that already starts
// with the key alone, and says at the end how many it left. The first failure
// ends the batch as for files, naming the file (or the folder that could not
// be read).

#include "core/FolderWalk.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class HandedFolders
{
public:
    // Whether any of the paths is a folder now.
    static bool AnyFolder(const std::vector<std::string>& paths);

    explicit HandedFolders(const std::vector<std::string>& paths);

    // Counts on for about budget; true once the count is done.
    bool Step(std::chrono::milliseconds budget);
    bool Counted() const { return m_counted; }

    // The line under the key group: "1 folder: Videos (1,234 videos)", while
    // counting "1 folder: Videos (counting: 567 videos)"; with files handed
    // too, "1 folder and 2 files: Videos, clip.mp4, ... (1,236 videos)". As
    // many names as fit in kHandedFilesLineLength characters (desktop/MainDialog.h).
    std::string Line(std::string_view separators) const;
    // The line's tooltip: every path handed, one a line.
    std::string FullList() const;

    // Once counted: the paths to work on, in order, and what each is.
    std::vector<std::string> Paths() const;
    bool FromFolder(const std::string& path) const { return m_fromFolder.count(path) != 0; }
    // The failure to report in the place of a folder that could not be read.
    std::exception_ptr FailureAt(const std::string& path) const;

private:
    std::vector<std::string> m_handed;
    FolderWalk m_walk;
    bool m_counted = false;
    std::unordered_set<std::string> m_fromFolder;
    std::unordered_map<std::string, std::exception_ptr> m_failures;
};

// "1,234": a count with its thousands grouped.
std::string GroupedCount(std::size_t count);

// The closing boxes of a folder batch: how many videos found in folders were
// left alone, and the first of them.
std::string NotLockedWithKeyBoxText(std::size_t count, std::string_view first);
std::string AlreadyLockedBoxText(std::size_t count, std::string_view first);
