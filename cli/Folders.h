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
// cannot be read is a problem in its place, worded as for a file that cannot
// be opened ("quorvel-cli: PATH: MESSAGE"), and the rest goes on.
//
// Without it, the names are the files as given, and a folder named is a
// problem in its place, said when the batch reaches it (ProcessFiles.cpp):
// "quorvel-cli: Videos: is a folder; --recursive locks the files in it"
// ("unlocks" for decrypt); the other files are still done.
struct ListedFile {
    std::string path;
    std::string problem; // when not empty, the whole line to report in its place, and no file
};

struct FileList {
    std::vector<ListedFile> files;
    bool interrupted = false; // a signal to end came during the walk: nothing was touched
};

FileList ListFiles(const RunRequest& request);

// The refusal's text after the name, for the command.
std::string_view FolderRefusal(Command command);
