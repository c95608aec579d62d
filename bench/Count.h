#pragma once

#include <optional>
#include <string>

// A count given to a benchmark option: a whole number from 1 to 1,000,000,
// or nothing.
std::optional<unsigned> ParseCount(const std::string& text);
