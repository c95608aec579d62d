/*
 * Turns journal records into one byte string and back, holding no state and touching no file.
 * Integers pass through Put and Get, so their byte order does not depend on the machine. The
 * payload's layout stands twice, as the order of writes in EncodeJournal and as fixed offsets in
 * DecodeJournal: the two must change together, and kJournalVersion with them, or older journals
 * are misread.
 */
#include "core/Journal.h"

#include <array>

namespace {

constexpr std::string_view kMagic = "TarnJrnl";
constexpr std::size_t kFixedPayload = 1 + 1 + 8 + 8 + 8 + kKeyLength;
// No path is longer than this; a larger length is no record's.
constexpr std::uint32_t kLargestPayload = kFixedPayload + 65536;

// Lowest byte first; bits beyond the given bytes are dropped. 0x0102 in 2 bytes becomes 02 01.
void Put(std::string& out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller makes sure that at + bytes stays within in. Without the unsigned cast, a byte such as
// 0x80 could be sign-extended and set all the higher bits.
std::uint64_t Get(std::string_view in, std::size_t at, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return value;
}

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = kCrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string EncodeJournal(const std::vector<JournalRecord>& records)
{
    std::string out(kMagic);
    Put(out, kJournalVersion, 4);
    Put(out, 0, 4);
    std::string payload;
    for (const JournalRecord& record : records) {
        payload.clear();
        Put(payload, static_cast<std::uint8_t>(record.operation), 1);
        Put(payload, record.startKnown ? 1 : 0, 1);
        Put(payload, record.identity.device, 8);
        Put(payload, record.identity.file, 8);
        Put(payload, record.lengthBefore, 8);
        payload.append(record.start.data(), record.start.size());
        payload += record.path;
        Put(out, payload.size(), 4);
        Put(out, Crc32(payload), 4);
        out += payload;
    }
    return out;
}

std::vector<JournalRecord> DecodeJournal(std::string_view bytes)
{
    std::vector<JournalRecord> records;
    if (bytes.size() < kJournalHeaderSize || bytes.substr(0, kMagic.size()) != kMagic
        || Get(bytes, kMagic.size(), 4) != kJournalVersion)
        return records;
    std::size_t at = kJournalHeaderSize;
    // at never passes the end, as a length is checked against what remains before it is added, so
    // the subtraction cannot wrap.
    while (bytes.size() - at >= 8) {
        const auto length = static_cast<std::uint32_t>(Get(bytes, at, 4));
        const auto crc = static_cast<std::uint32_t>(Get(bytes, at + 4, 4));
        if (length < kFixedPayload || length > kLargestPayload || length > bytes.size() - at - 8)
            break;
        const std::string_view payload = bytes.substr(at + 8, length);
        // Moved on before the checks below, so that each continue lands on the next record instead
        // of reading this one forever.
        at += 8 + length;
        if (Crc32(payload) != crc)
            continue;
        const auto operation = static_cast<std::uint8_t>(payload[0]);
        if (operation != static_cast<std::uint8_t>(JournalOperation::lock)
            && operation != static_cast<std::uint8_t>(JournalOperation::unlock))
            continue;
        JournalRecord record;
        record.operation = static_cast<JournalOperation>(operation);
        record.startKnown = (payload[1] & 1) != 0;
        // The offsets follow the two single bytes: 2, 10 and 18 for the integers, 26 for the
        // start, 34 (kFixedPayload) for the path, which may be empty.
        record.identity.device = Get(payload, 2, 8);
        record.identity.file = Get(payload, 10, 8);
        record.lengthBefore = Get(payload, 18, 8);
        payload.substr(26, kKeyLength).copy(record.start.data(), kKeyLength);
        record.path.assign(payload.substr(kFixedPayload));
        records.push_back(std::move(record));
    }
    return records;
}
