// The test helpers that need no file system.

#include "TestFiles.h"

std::string Locked(std::string_view plain, std::string_view key)
{
    std::string block(key.substr(0, 8));
    // A short key is filled with zero bytes: "abc" becomes abc and five zeros.
    block.resize(8, '\0');
    return block + std::string(plain.substr(8)) + std::string(plain.substr(0, 8));
}

std::string Pattern(std::size_t length, char seed)
{
    std::string bytes(length, '\0');
    unsigned value = static_cast<unsigned char>(seed);
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        // Takes bits 16 to 23, as this generator's low bits repeat after short cycles.
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}
