#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a file can be found holding after its lock or unlock was cut short
// (a kill, a crash, a power cut), told from the bytes found, the file
// without the layer being added or taken off ("plain", at least 8 bytes; for
// a file with several layers, the file with one layer fewer) and the key.
enum class FileState {
    plain,          // exactly the plain bytes
    locked,         // the key block, the plain bytes from offset 8 on, the plain file's first 8
    ownStart,       // the plain bytes with 1 to 8 of their own first bytes appended
    zeros,          // the plain bytes with zero bytes appended: a new length without its data
    zerosThenStart, // the plain bytes with 8 appended: 1 to 7 zero bytes, then the rest of its first 8
    unexplained,    // anything else: bytes lost or changed
};

struct FoundState {
    FileState state = FileState::unexplained;
    std::size_t appended = 0; // the bytes gained, for ownStart and zeros; the zero bytes, for zerosThenStart
};

FoundState ClassifyFile(std::string_view found, std::string_view plain, std::string_view key);

// The state in words, for a test's messages: "plain", "locked",
// "plain + 8 of its first bytes", "plain + 8 zero bytes",
// "plain + 3 zero bytes and the last 5 of its first 8", "unexplained".
std::string Describe(const FoundState& found);

// Whether docs/INTERRUPTED-BATCHES.md names the state as one an interrupted
// lock or unlock can leave on a filesystem of the kind ("ext4", "xfs", ...): plain,
// locked, 1 to 8 of the file's own first bytes appended, and on ext4 and xfs
// 8 zero bytes appended (seen after power cuts on loop images: on ext4 in a
// lock, on xfs in an unlock), or 8 bytes appended that are zero bytes and then
// the rest of the file's first 8 (an unlock's cut where the saved bytes
// straddle two blocks).
bool NamedInInterruptedBatches(const FoundState& found, std::string_view filesystem);
