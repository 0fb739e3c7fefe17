// Shared helpers of the installer tests: scratch folders, small files, a script of their own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "installer/installer_state.h"
#include "installer/script_reader.h"
#include "platform/windows.h"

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

// Which of the installer's windows `w` is, by its controls: "destination", "progress", "disk",
// "error", "box" (a message box of the installer), "completion", "other", or "none".
inline std::string DialogKind(win::HWND w) {
    if (w == nullptr) return "none";
    if (win::GetDlgItem(w, 200)) return "destination";
    if (win::GetDlgItem(w, kProgressBarId)) return "progress";
    if (win::GetDlgItem(w, 11)) return "disk";
    if (win::GetDlgItem(w, 5) && win::GetDlgItem(w, 4001)) return "error";
    char caption[64];
    win::GetWindowText(w, caption, sizeof caption);
    if (std::string(caption) == "Install Error") return "box";
    if (win::GetDlgItem(w, 1)) return "completion";
    return "other";
}

// Makes `text` the default script for the test's lifetime.
struct ScriptFixture {
    ScriptImage image;
    explicit ScriptFixture(const std::string& text) {
        compact_script(std::span<const char>(text.data(), text.size()), &image);
        set_default_script(&image);
    }
    ~ScriptFixture() { set_default_script(nullptr); }
};

}  // namespace installer::testing
