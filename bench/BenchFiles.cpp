/*
 * Writes benchmark files whose bytes are computed from a file number, and later verifies them by
 * computing the same bytes again, so no copy has to be kept. A check must therefore be given the
 * same number, size and sparse size as the call that made the file. Failures are reported as
 * exceptions that name the path.
 */
#include "bench/BenchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

std::vector<char> NumberedPattern(unsigned number, std::size_t size)
{
    std::vector<char> bytes(size);
    // The i * 7 term repeats every 256 bytes; i / 251 shifts it, so that data moved by 256 bytes
    // still differs. For number 2, byte 0 is 62, byte 1 is 69 and byte 251 is 1820 & 0xFF = 28.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((number * 31 + i * 7 + i / 251) & 0xFF);
    return bytes;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + ": " + path);
}

} // namespace

void MakeBenchFile(const std::string& path, unsigned number, std::size_t size, std::uint64_t sparseSize)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail(std::string("cannot create (") + std::strerror(errno) + ")", path);
    const std::vector<char> bytes = NumberedPattern(number, size);
    bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    if (written && sparseSize > size) {
        // With 4096 bytes in a file of 1 GiB, the second copy starts at 1073737728 and ends
        // exactly at the file's end.
        const auto tail = static_cast<off_t>(sparseSize - size);
        written = ::pwrite(fd, bytes.data(), bytes.size(), tail) == static_cast<ssize_t>(bytes.size());
    }
    // Taken before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!written)
        Fail(std::string("cannot write (") + std::strerror(error) + ")", path);
}

void CheckBenchFile(const std::string& path, unsigned number, std::size_t size, std::uint64_t sparseSize)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        Fail("missing", path);
    const std::uint64_t expectedLength = sparseSize > size ? sparseSize : size;
    if (static_cast<std::uint64_t>(st.st_size) != expectedLength)
        Fail("wrong length " + std::to_string(st.st_size) + ", expected " + std::to_string(expectedLength),
             path);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("cannot open", path);
    const std::vector<char> expected = NumberedPattern(number, size);
    std::vector<char> head(size), tail(size);
    bool read = ::pread(fd, head.data(), size, 0) == static_cast<ssize_t>(size);
    // Without a separate tail, tail is set equal to expected, so the comparison below depends on
    // the head alone.
    if (read && sparseSize > size)
        read = ::pread(fd, tail.data(), size, static_cast<off_t>(sparseSize - size))
            == static_cast<ssize_t>(size);
    else
        tail = expected;
    ::close(fd);
    if (!read || head != expected || tail != expected)
        Fail("content changed", path);
}
