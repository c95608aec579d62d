#pragma once

#include "cli/Arguments.h"

#include <string>
#include <vector>

// The files a run works on, from the names given, before any is touched.
//
// With --recursive, a folder named is every regular file under it, by the
// rules of the core's walk (core/FolderWalk.h: bytewise order, links not
// followed, mounts not entered, special files skipped, each file once also
// when a folder is named twice or a file and its folder are both named).
// With -v, each entry skipped is said on standard output before the files
// are done: "skipped symbolic link PATH", "skipped mount point PATH",
// "skipped loop PATH", "skipped special file PATH". A folder inside that
// cannot be read is reported on standard error as a file that cannot be
// opened is ("quorvel-cli: PATH: MESSAGE"), and the rest goes on.
//
// Without it, a folder named is refused: "quorvel-cli: Videos: is a folder;
// --recursive locks the files in it" ("unlocks" for decrypt); the other
// files are still done.
struct FileList {
    std::vector<std::string> paths;
    int status = 0;           // 1 when something named could not be taken
    bool interrupted = false; // a signal to end came during the walk: nothing was touched
};

FileList ListFiles(const RunRequest& request);

// The refusal's text after the name, for the command.
std::string_view FolderRefusal(Command command);
