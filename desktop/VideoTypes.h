#pragma once

#include <span>
#include <string_view>

// The kinds of video the desktop programs offer to open: the media types
// their desktop entry lists (res/example.tarnwell.quorvel.desktop,
// MimeType=), each with the name endings that mark a file of that type. In
// a folder handed to the program, a file counts as a video by its name's
// ending alone, compared without regard to case ("CLIP.MP4"). The one list:
// a test holds the desktop entry to it.
struct VideoType {
    std::string_view mediaType;
    std::span<const std::string_view> extensions; // without the dot, lower case
};

std::span<const VideoType> VideoTypes();

// Whether a file of that name (not a path) is a video by its ending.
bool IsVideoName(std::string_view name);
