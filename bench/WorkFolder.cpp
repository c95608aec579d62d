/*
 * Makes a uniquely named folder on construction and deletes it recursively on destruction.
 */
#include "bench/WorkFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

WorkFolder::WorkFolder(const std::string& parent, const std::string& name)
{
    std::string pattern = parent + "/" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder under " + parent + ": " + std::strerror(errno));
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    m_path = pattern;
}

WorkFolder::~WorkFolder()
{
    // Filesystem errors are dropped here: an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
