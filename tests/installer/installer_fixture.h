// Shared helpers of the installer tests: scratch folders, small files, a script of their own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/script_reader.h"

namespace installer::testing {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder under the temporary directory, removed at the end of the test.
struct ScratchDir {
    fs::path path;
    explicit ScratchDir(const std::string& name) {
        path = fs::temp_directory_path() / ("tervix_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

// Makes `text` the default script for the test's lifetime.
struct ScriptFixture {
    ScriptImage image;
    explicit ScriptFixture(const std::string& text) {
        CompactScript(std::span<const char>(text.data(), text.size()), &image);
        SetDefaultScript(&image);
    }
    ~ScriptFixture() { SetDefaultScript(nullptr); }
};

}  // namespace installer::testing
