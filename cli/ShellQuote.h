#pragma once

#include <string>
#include <string_view>

// Whether text can go to a terminal as it is: valid UTF-8 holding no control
// character (C0, DEL, C1) and no format character that changes how the text
// around it shows (the bidirectional controls U+202A-202E and U+2066-2069,
// U+200B-200F, U+FEFF, U+2028, U+2029). File names nearly always can.
bool ShowsAsItIs(std::string_view text);

// text in the shell's $'...' form, as the shell's own tools quote a name that
// cannot be shown as it is: printable characters as they are ("'" and "\"
// escaped), tab, newline and the like by their letters, every other control
// character and every byte that is not part of valid UTF-8 in octal
// ("\033", "\377"), format characters by their code ("\u202e"). The result
// is one line of printable text, and the shell reads it back as the very
// bytes of text (the format characters in a UTF-8 locale).
std::string ShellEscaped(std::string_view text);

// A file name as the messages show it: as given, or, when that could break
// the line or reach the terminal as a control sequence, in the shell's
// $'...' form (ShellEscaped). Allocates only for such a name.
class ShownName
{
public:
    explicit ShownName(std::string_view path)
        : m_escaped(ShowsAsItIs(path) ? std::string() : ShellEscaped(path))
        , m_shown(m_escaped.empty() ? path : std::string_view(m_escaped))
    {
    }
    ShownName(const ShownName&) = delete;
    ShownName& operator=(const ShownName&) = delete;

    std::string_view View() const { return m_shown; }

private:
    std::string m_escaped;
    std::string_view m_shown;
};
