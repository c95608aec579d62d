/*
 * Keeps one constant table of video media types and their name endings. VideoTypes hands out a
 * view of it and IsVideoName searches the same rows, so a new ending takes effect in both.
 */
#include "desktop/VideoTypes.h"

#include <array>

namespace {

// The endings the system's media-type database (shared-mime-info) gives
// each type, but for those that mostly mark sound (.ogg, .mp2, .3ga).
constexpr std::array<std::string_view, 3> kMp4 = {"mp4", "m4v", "f4v"};
constexpr std::array<std::string_view, 1> kMatroska = {"mkv"};
constexpr std::array<std::string_view, 1> kWebm = {"webm"};
constexpr std::array<std::string_view, 2> kQuickTime = {"mov", "qt"};
constexpr std::array<std::string_view, 2> kAvi = {"avi", "divx"};
constexpr std::array<std::string_view, 1> kVndAvi = {"avi"};
constexpr std::array<std::string_view, 4> kMpeg = {"mpeg", "mpg", "mpe", "vob"};
constexpr std::array<std::string_view, 1> kOgg = {"ogv"};
constexpr std::array<std::string_view, 1> kFlv = {"flv"};
constexpr std::array<std::string_view, 2> k3gpp = {"3gp", "3gpp"};
constexpr std::array<std::string_view, 1> kWmv = {"wmv"};

// The rows only point at the arrays above, which live as long as the program. "avi" stands under
// two types, which does no harm to a search that stops at the first match.
constexpr std::array<VideoType, 11> kTypes = {{
    {"video/mp4", kMp4},
    {"video/x-matroska", kMatroska},
    {"video/webm", kWebm},
    {"video/quicktime", kQuickTime},
    {"video/x-msvideo", kAvi},
    {"video/vnd.avi", kVndAvi},
    {"video/mpeg", kMpeg},
    {"video/ogg", kOgg},
    {"video/x-flv", kFlv},
    {"video/3gpp", k3gpp},
    {"video/x-ms-wmv", kWmv},
}};

// Changes ASCII letters only, whatever the locale.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::span<const VideoType> VideoTypes()
{
    return kTypes;
}

bool IsVideoName(std::string_view name)
{
    // The last dot counts: "a.b.MP4" ends in "MP4". A name like ".mp4" is refused, and "clip." has
    // an empty ending that matches no row.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view ending = name.substr(dot + 1);
    for (const VideoType& type : kTypes)
        for (const std::string_view extension : type.extensions) {
            if (extension.size() != ending.size())
                continue;
            bool same = true;
            // Only the name is lowered, so a table entry with a capital would never match.
            for (std::size_t i = 0; i < ending.size() && same; ++i)
                same = Lower(ending[i]) == extension[i];
            if (same)
                return true;
        }
    return false;
}
