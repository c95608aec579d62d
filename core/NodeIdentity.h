#pragma once

#include <cstdint>
#include <functional>

// A file or folder whatever name it goes by: the device (volume) it is on and
// its number there. Two names of one file (hard links) give the same one.
struct NodeIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    bool operator==(const NodeIdentity&) const = default;
};

struct NodeIdentityHash {
    std::size_t operator()(const NodeIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.node * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};
