// Scratch files for the files module's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files_test {

using Bytes = std::vector<uint8_t>;

// A path in the test's temporary folder, unique to the running test and process.
std::string scratch_path(const std::string& name);
// Writes `bytes` to scratch_path(name) and returns that path.
std::string write_file(const std::string& name, const Bytes& bytes);
Bytes read_file(const std::string& path);
// How many hidden temporary files named after `destination` lie in its folder.
int leftovers(const std::string& destination);

}  // namespace files_test
