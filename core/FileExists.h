#pragma once

#include <string>

// Whether a path names a file or folder at this moment. False only when
// nothing stands there: the name is not in its folder, or a part of the
// path before it is no folder (the file was deleted or moved, its folder
// too). Any other failure to look (no permission on a folder on the way, a
// share that has gone, an I/O error) is no answer: a CFileException with its
// cause and the path.
bool FileExists(const std::string& path);
