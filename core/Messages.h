#pragma once

#include <string>
#include <string_view>

// The texts of the file layer and the two operations: the text of each file
// error cause, "an unnamed file", "Invalid key" and "Out of memory.", with
// the string numbers under which the classic resource table knew them. The
// fronts build their reports from these; texts of their own live with them.
namespace Messages {

inline constexpr std::string_view kInvalidKey = "Invalid key";
inline constexpr std::string_view kUnnamedFile = "an unnamed file"; // 61446
inline constexpr std::string_view kOutOfMemory = "Out of memory.";  // 61475

// The text of a file error's cause (0 to 14) with "%1" replaced by fileName,
// or by "an unnamed file" when fileName is empty. Causes outside that range
// get the generic text.
std::string FormatFileError(int cause, std::string_view fileName);

// The same text for a report that names the file before it: "%1" becomes
// "the file" ("The file" where it starts the text), so that the name is not
// said twice. The desktop's boxes name the file in the text instead.
std::string FormatFileErrorAfterName(int cause);

} // namespace Messages
