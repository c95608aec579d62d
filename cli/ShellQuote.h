#pragma once

#include <string>
#include <string_view>

namespace cli {

// Whether text can go to a terminal as it is: valid UTF-8 holding no control
// character (C0, DEL, C1) and no format character that could disguise it
// (bidirectional controls U+202A-202E and U+2066-2069, zero-width U+200B-200F,
// U+FEFF, separators U+2028 and U+2029). File names nearly always can.
bool ShowsAsItIs(std::string_view text);

// text in the shell's $'...' form, as the shell's own tools quote a name that
// cannot be shown as it is: printable characters as they are ("'" and "\"
// escaped), tab, newline and the like by their letters, the format
// characters above by their numbers ("\u202e"), every other control
// character and every byte that is not part of valid UTF-8 in octal
// ("\033", "\377"). The result is one line of printable text, and the shell
// reads it back as the very bytes of text.
std::string ShellEscaped(std::string_view text);

} // namespace cli
