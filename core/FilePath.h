#pragma once

// For the Windows programs; made by the Windows file layer (core/win/FilePath.cpp).

#include <optional>
#include <string>
#include <string_view>

// Paths are taken as typed. Windows' own way of making a path full
// (GetFullPathNameW) drops trailing dots and spaces from names and turns
// names such as CON.mp4 into devices, so "clip.mp4." would name clip.mp4:
// the file layer makes paths full itself, and opens them in the long-path
// form, which reaches the filesystem unchanged.

// The part of path that names where it starts, for GetFullPathNameW to make
// full: "." for a relative path (the current folder), "D:" for "D:name" (that
// drive's current folder), "\" for "\name" (the root of the current drive),
// the root itself for a full path ("C:\", "\\server\share\"), and nothing for
// a path already in the long form or a device path ("\\?\...", "\\.\...").
// None of these holds a name that Windows could change.
std::wstring StartOfPath(std::wstring_view path);

// The full path of path, given the full path of its start (as above; unused
// when the start is empty): '/' read as '\', "." and ".." segments resolved
// (".." stops at the drive's or the share's root), empty segments dropped,
// every other name kept exactly as typed. A path in the long form or a
// device path is returned as it is.
std::wstring FullPathOf(std::wstring_view path, std::wstring_view fullStart);

// The form in which the file layer opens a file, from its full path: the
// long-path form "\\?\C:\..." or "\\?\UNC\server\share\...", which has no
// 260-character limit and takes the name literally. Nothing when the path
// names a device rather than a file on a drive or a share: "\\.\...",
// "\\?\GLOBALROOT\...", a bare "\\?\C:" volume, and anything else that is no
// drive or share path.
std::optional<std::wstring> LongPathForm(std::wstring_view fullPath);

// The full path of path as typed, made full against the current folders of
// this process (StartOfPath, GetFullPathNameW, FullPathOf); nothing, with
// the thread's last error set, when its start cannot be made full.
std::optional<std::wstring> LiteralFullPath(std::wstring_view path);

// The long-path form of LiteralFullPath(path); nothing when it names no file
// on a drive or a share, or when its start cannot be made full.
std::optional<std::wstring> LiteralLongPath(std::wstring_view path);
