#pragma once

#include "core/FileException.h"

#include <optional>
#include <utility>

// Runs action and hands back the file error it raised, if any.
template <typename Action>
std::optional<CFileException> CaughtFileError(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const CFileException& error) {
        return error;
    }
    return std::nullopt;
}
