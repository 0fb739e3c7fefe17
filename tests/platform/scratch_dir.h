// A fresh folder under /tmp for one test, removed with everything in it when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct ScratchDir {
    std::string path;

    // The folder is named /tmp/tervix-<name>-XXXXXX; `path` stays empty when it cannot be made.
    explicit ScratchDir(const std::string& name) {
        std::string pattern = "/tmp/tervix-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    // Quietly leaves what cannot be removed (a test may make a subfolder read-only).
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};
