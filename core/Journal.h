#pragma once

#include "core/FileBarrier.h"
#include "core/KeyBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The intent journal: while a batch runs, a small file in the user's state
// folder (core/JournalFile.h) lists the files it is about to change, so that
// a file a kill or a power cut stopped half way can be put right at the next
// start (core/Mend.h). It holds, for each file, nothing that the file does
// not show itself: never a key.

enum class JournalOperation : std::uint8_t { lock = 1, unlock = 2 };

struct JournalRecord {
    JournalOperation operation = JournalOperation::lock;
    // The full path, bytes exactly as the batch opened it (UTF-8 on Windows).
    std::string path;
    FileId identity;
    // The file's length before its change.
    std::uint64_t lengthBefore = 0;
    // For a lock: the file's first 8 bytes (as many as it has, zero bytes
    // after them), which the locked file keeps at its end. For an unlock:
    // its saved header, its last 8 bytes; never its first, the key block.
    KeyBlock start{};
    // Whether start holds those bytes: a batch that describes a file before
    // it holds it reads nothing of it (a read would break another program's
    // lease on it), and the file's own ends tell then.
    bool startKnown = false;
    bool operator==(const JournalRecord&) const = default;
};

// The format: a header of 16 bytes (the magic "TarnJrnl", the version, 4
// bytes kept zero), then one record after another: its payload's length and
// the payload's CRC-32 (4 bytes each, little-endian), then the payload:
// the operation (1 byte), flags (1 byte: 1 when the start bytes are known),
// the device, the file ID and the length before (8 bytes each,
// little-endian), the 8 start bytes, the path (the rest).
inline constexpr std::size_t kJournalHeaderSize = 16;
inline constexpr std::uint32_t kJournalVersion = 1;

std::string EncodeJournal(const std::vector<JournalRecord>& records);

// The records of a journal that check out, in order. A record whose checksum
// does not match (a write torn by a power cut) is passed over; a length that
// cannot be a record's ends the reading. Nothing when the bytes are no
// journal of this version.
std::vector<JournalRecord> DecodeJournal(std::string_view bytes);

// CRC-32 (the polynomial of zlib and PNG).
std::uint32_t Crc32(std::string_view bytes);
