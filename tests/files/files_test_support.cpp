/*
 * Builds per-test scratch paths under the test framework's temporary folder and reads and writes
 * raw bytes there; leftovers counts hidden files named "." plus the destination's file name plus
 * "." beside it.
 */
#include "files_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace files_test {

std::string scratch_path(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = "files_";
    if (test != nullptr) prefix += std::string(test->test_suite_name()) + "_" + test->name() + "_";
    // A slash in a suite or test name would otherwise turn the prefix into a subfolder.
    for (char& c : prefix)
        if (c == '/') c = '_';
    // The process id keeps concurrent test processes apart.
    return testing::TempDir() + prefix + std::to_string(::getpid()) + "_" + name;
}

std::string write_file(const std::string& name, const Bytes& bytes) {
    const std::string path = scratch_path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as empty bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int leftovers(const std::string& destination) {
    const std::filesystem::path path(destination);
    const std::string prefix = "." + path.filename().string() + ".";
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().starts_with(prefix)) ++found;
    return found;
}

}  // namespace files_test
