#pragma once

#include <span>
#include <string_view>

// The kinds of video a folder handed to the desktop programs is searched
// for: media types players open, each with the name endings that mark a file
// of that type. (The desktop entry names no type, so that the program is
// never a file's default opener; this is the one list.) In a folder handed
// to the program, a file counts as a video by its name's ending alone,
// compared without regard to case ("CLIP.MP4").
struct VideoType {
    std::string_view mediaType;
    std::span<const std::string_view> extensions; // without the dot, lower case
};

std::span<const VideoType> VideoTypes();

// Whether a file of that name (not a path) is a video by its ending.
bool IsVideoName(std::string_view name);
