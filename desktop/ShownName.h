#pragma once

#include <cstddef>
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

// The characters of a text: bytes that do not continue a UTF-8 sequence.
std::size_t Characters(std::string_view text);

// What follows the last folder separator of path (one at its end aside; on
// Windows a ":" only after a drive's letter, so "ads.bin:stream" is named
// whole); path itself when that is empty.
std::string_view NameOf(std::string_view path, std::string_view separators);
