#pragma once

#include <windows.h>

#include <string>

// Windows-only helpers of the tests, beside those of TestFiles.h.

// The long-path form ("\\?\C:\...") of a UTF-8 path, relative to the
// current folder, so that helpers reach files of any name and length.
std::wstring LongPath(const std::string& path);

// Makes a folder (its parent must exist); fails the running test if it
// cannot.
void MakeFolder(const std::string& path);

// Sets or clears the read-only attribute.
void SetReadOnly(const std::string& path, bool readOnly);

// Removes a file or a folder with everything in it, read-only files too.
void RemoveAll(const std::wstring& longPath);
