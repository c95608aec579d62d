// The states an interrupted lock or unlock can leave, told apart.

#include "FileStates.h"
#include "TestFiles.h"

FoundState ClassifyFile(std::string_view found, std::string_view plain, std::string_view key)
{
    if (found == plain)
        return {FileState::plain, 0};
    if (plain.size() >= 8 && found == Locked(plain, key))
        return {FileState::locked, 0};
    if (found.size() <= plain.size() || found.substr(0, plain.size()) != plain)
        return {FileState::unexplained, 0};
    const std::string_view tail = found.substr(plain.size());
    if (tail.size() <= 8 && tail.size() <= plain.size() && tail == plain.substr(0, tail.size()))
        return {FileState::ownStart, tail.size()};
    if (tail.size() <= 8 && tail.find_first_not_of('\0') == std::string_view::npos)
        return {FileState::zeros, tail.size()};
    if (tail.size() == 8) {
        const std::size_t zeros = tail.find_first_not_of('\0');
        if (zeros > 0 && tail.substr(zeros) == plain.substr(zeros, 8 - zeros))
            return {FileState::zerosThenStart, zeros};
    }
    return {FileState::unexplained, 0};
}

std::string Describe(const FoundState& found)
{
    switch (found.state) {
    case FileState::plain:
        return "plain";
    case FileState::locked:
        return "locked";
    case FileState::ownStart:
        return "plain + " + std::to_string(found.appended) + " of its first bytes";
    case FileState::zeros:
        return "plain + " + std::to_string(found.appended) + " zero bytes";
    case FileState::zerosThenStart:
        return "plain + " + std::to_string(found.appended) + " zero bytes and the last "
            + std::to_string(8 - found.appended) + " of its first 8";
    case FileState::unexplained:
        break;
    }
    return "unexplained";
}

bool NamedInInterruptedBatches(const FoundState& found, std::string_view filesystem)
{
    switch (found.state) {
    case FileState::plain:
    case FileState::locked:
    case FileState::ownStart:
        return true;
    case FileState::zeros:
        // ext4: a journal commit between a lock's append and its sync
        // takes the new length without the data. xfs: an unlock's cut
        // zeroes the rest of the last block and writes it out before the
        // new length is committed.
        return (filesystem == "ext4" || filesystem == "xfs") && found.appended == 8;
    case FileState::zerosThenStart:
        // An unlock's cut as above, where the saved bytes straddle two
        // blocks: the zeroed rest of the last block written out, the next
        // block still the file's.
        return filesystem == "ext4" || filesystem == "xfs";
    case FileState::unexplained:
        break;
    }
    return false;
}
