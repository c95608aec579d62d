#pragma once

#include <string>
#include <string_view>

// A file's name or path (the core's bytes) as the dialogs show it, on one
// line and as close to the name as text can be: valid UTF-8 as it is, but a
// control character (C0, DEL, C1) as an escape, "\n", "\r" and "\t" by their
// letters and every other as "\x" and two hex digits per byte ("\x1B",
// "\xC2\x85"), and every byte that is not part of valid UTF-8 the same way
// ("clip-\xFF\xFE.mp4"). The result is valid UTF-8 without control
// characters; a name that needs none of this comes back unchanged.
std::string ShownName(std::string_view bytes);
