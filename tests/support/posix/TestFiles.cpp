// The file helpers of the tests on POSIX systems.

#include "TestFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-core-XXXXXX";
    // mkdtemp overwrites its argument, so it works on a copy and pattern stays intact for the
    // failure message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::operator/(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
        return {};
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // A read may give fewer bytes than asked for, so only 0 means the end: 10000 bytes take at
        // least three reads, for example 4096, 4096 and 1808.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            ADD_FAILURE() << "read " << path << ": " << std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    // An existing file is emptied and rewritten in place, so its other hard links show the new
    // bytes too; 0644 applies only to a new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "create " << path << ": " << std::strerror(errno);
        return;
    }
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        ADD_FAILURE() << "write " << path << ": " << std::strerror(errno);
    ::close(fd);
}

std::uint64_t FileSize(const std::string& path)
{
    struct stat st = {};
    // Follows a symbolic link and gives the size of its target.
    if (::stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "stat " << path << ": " << std::strerror(errno);
        return 0;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::string ReadAt(const std::string& path, std::uint64_t offset, std::size_t count)
{
    std::string bytes(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
        return {};
    }
    const ssize_t got = ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
    ::close(fd);
    if (got < 0) {
        ADD_FAILURE() << "pread " << path << ": " << std::strerror(errno);
        return {};
    }
    // Reading over the end gives what there is, without a failure: 16 bytes asked for at offset 10
    // of a 20-byte file give 10, and an offset at or past the end gives none.
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

void WriteAt(const std::string& path, std::uint64_t offset, std::string_view bytes)
{
    // Without O_CREAT or O_TRUNC the file must already exist, and bytes outside the written range
    // stay as they were.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
        return;
    }
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset))
        != static_cast<ssize_t>(bytes.size()))
        ADD_FAILURE() << "pwrite " << path << ": " << std::strerror(errno);
    ::close(fd);
}

std::optional<std::string> ResizeFile(const std::string& path, std::uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("open: ") + std::strerror(errno);
    // Growing adds bytes that read as zero; shrinking cuts off the end.
    const int result = ::ftruncate(fd, static_cast<off_t>(size));
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (result != 0)
        return std::string("ftruncate: ") + std::strerror(error);
    return std::nullopt;
}
