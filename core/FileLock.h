#pragma once

#include <string>
#include <string_view>

// Windows' headers name the system's file-encryption calls EncryptFile and
// DecryptFile by macro. Here those names are ours, whatever was included
// before; this header itself includes no system header, so none can rename
// them after it.
#undef EncryptFile
#undef DecryptFile

// Locks one file in place: its first 8 bytes move to its end and the key
// block takes their place. Nothing else changes; this is not a cipher.
// Raises CFileException when a step fails; the file is then as that step
// left it (see the steps in the implementation).
void EncryptFile(const std::string& path, std::string_view key);

enum class DecryptResult { unlocked, invalidKey };

// Unlocks one file locked with key: the saved first 8 bytes go back to the
// start and the file is shortened by 8. When the key does not match, the file
// is left alone and closed, and the result says so: a wrong key is no error.
// Raises CFileException when a step fails.
[[nodiscard]] DecryptResult DecryptFile(const std::string& path, std::string_view key);
