#pragma once

#include <string>

// Whether another program could take the file at path for itself at this
// moment, as a player or an editor that wants it alone would: an empty text
// when it could, else what stood in its way. On Linux a second process opens
// the file, takes an exclusive flock and a write lease (which the system
// grants only while no other descriptor has the file open); on Windows the
// file is opened for reading and writing sharing nothing, which the system
// refuses while any other handle has it open.
std::string WhyOthersCannotTakeAlone(const std::string& path);
