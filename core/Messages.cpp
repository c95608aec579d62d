/*
 * Turns a file error's cause number into a sentence by filling the name into a fixed table of
 * templates. Both public functions go through Substitute, which fetches the template and builds a
 * new string; they differ only in the words they pass. The table is constant, so calls share no
 * changing state.
 */
#include "core/Messages.h"

#include <array>

namespace Messages {

namespace {
// Strings 61856 to 61870, indexed by cause.
constexpr std::array<std::string_view, 15> kFileErrorTexts = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

// The text of a cause, still holding "%1".
std::string_view FileErrorFormat(int cause)
{
    // Tested while still signed: cast first, -1 would become a huge index. Both -1 and 15 end up
    // at entry 1.
    if (cause < 0 || cause >= static_cast<int>(kFileErrorTexts.size()))
        cause = 1;
    return kFileErrorTexts[static_cast<std::size_t>(cause)];
}

// The text of a cause with "%1" replaced by name, or by startName where it
// starts the text.
std::string Substitute(int cause, std::string_view name, std::string_view startName)
{
    const std::string_view format = FileErrorFormat(cause);
    std::string text;
    text.reserve(format.size() + name.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '1') {
            // Cause 2 starts with the mark and takes startName; cause 5 has it later and takes
            // name. The inserted name is not scanned again, so a "%1" within a file name stays.
            text += i == 0 ? startName : name;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

std::string FormatFileError(int cause, std::string_view fileName)
{
    const std::string_view name = fileName.empty() ? kUnnamedFile : fileName;
    // The same name serves both places, so an empty fileName with cause 2 gives "an unnamed file
    // was not found.", in lower case.
    return Substitute(cause, name, name);
}

std::string FormatFileErrorAfterName(int cause)
{
    return Substitute(cause, "the file", "The file");
}

} // namespace Messages
