/*
 * Parses a decimal count, accepted only if strtoul stops at a zero byte and the value is in range.
 */
#include "bench/Count.h"

#include <cstdlib>

std::optional<unsigned> ParseCount(const std::string& text)
{
    char* end = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n == 0 || n > 1000000)
        return std::nullopt;
    return static_cast<unsigned>(n);
}
