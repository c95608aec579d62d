#pragma once

#include "core/Mend.h"

#include <optional>
#include <string>
#include <vector>

// What the desktop programs say at start of the files an interrupted batch
// left, once the core has put them right (core/Mend.h): one box listing
// them, nothing asked of the user.

// The box's text for outcomes: "The last batch ...:" then one line a file
// that needed anything ("PATH: an interrupted lock was undone"); nothing
// when every file was whole.
std::optional<std::string> InterruptedBatchesText(const std::vector<MendOutcome>& outcomes);

// Mends what interrupted batches left (MendInterruptedBatches) and returns
// the box's text, if there is one to show.
std::optional<std::string> MendInterruptedBatchesAtStart();
