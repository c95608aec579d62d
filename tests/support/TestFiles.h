#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// File helpers for the tests, in UTF-8 paths on every system (posix/ and
// win/ hold the two implementations; TestData.cpp what needs no files).

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. Names are joined with the
// system's separator.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(std::string_view name) const;

private:
    std::string m_path;
};

// Whole-file helpers for checking exact bytes; they fail the running test
// (and return empty) when the file cannot be read or written.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
std::uint64_t FileSize(const std::string& path);

// Reads or writes count bytes at offset of a possibly very large file.
std::string ReadAt(const std::string& path, std::uint64_t offset, std::size_t count);
void WriteAt(const std::string& path, std::uint64_t offset, std::string_view bytes);
// Makes an existing file size bytes long, sparse where the file system can;
// nothing, or why it could not.
std::optional<std::string> ResizeFile(const std::string& path, std::uint64_t size);

// The file that EncryptFile makes of plain (at least 8 bytes) with key:
// the key block, plain from offset 8 on, then plain's first 8 bytes.
std::string Locked(std::string_view plain, std::string_view key);

// A distinctive byte pattern of the given length.
std::string Pattern(std::size_t length, char seed = 'a');
