#pragma once

#include <cstdint>
#include <string>

// Files for the benchmark, each with content that tells it apart, so that a
// lock and unlock that does not give the file back byte for byte is caught.

// Writes size bytes of the pattern of number to path. When sparseSize is
// larger than size, the file is sparseSize long: the pattern at its start, a
// hole, and the pattern again as its last size bytes, so that its last block
// is allocated like that of a small file.
void MakeBenchFile(const std::string& path, unsigned number, std::size_t size, std::uint64_t sparseSize = 0);

// Throws std::runtime_error unless path holds exactly what MakeBenchFile wrote.
// Of a sparse file the length and both written ends are checked.
void CheckBenchFile(const std::string& path, unsigned number, std::size_t size, std::uint64_t sparseSize = 0);
