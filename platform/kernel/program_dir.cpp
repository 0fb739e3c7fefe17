// The running program's file and directory, the settings file's place, the error mode.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "kernel/file_io.h"
#include "kernel/kernel.h"

namespace win {

namespace {

std::string ExecutablePath() {
    std::string path(MAX_PATH_LEN + 1, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size()) return {};
    path.resize(size_t(n));
    return path;
}

// Copies `text` into a caller's buffer of `size` bytes, cut to fit; returns the length copied.
int CopyOut(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

UINT error_mode = 0;

}  // namespace

int GetModuleFileName(HINSTANCE, char* buffer, int size) {
    std::string path = ExecutablePath();
    if (path.empty()) return 0;
    return CopyOut(path, buffer, size);
}

std::string GetProgramDirectory() {
    std::string path = ExecutablePath();
    if (path.empty()) return {};
    return detail::ParentDirectory(path);
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
    std::string dir = GetProgramDirectory();
    // As the original service: a buffer too small gets nothing and the size it needs.
    if (buffer == nullptr || dir.size() + 1 > size) return UINT(dir.size() + 1);
    return UINT(CopyOut(dir, buffer, int(size)));
}

UINT SetErrorMode(UINT mode) {
    UINT previous = error_mode;
    error_mode = mode;
    return previous;
}

std::string SettingsFilePath(const char* file_name) {
    return detail::SettingsFilePathIn(GetProgramDirectory(), file_name != nullptr ? file_name : "");
}

namespace detail {

std::string SettingsFilePathIn(const std::string& program_dir, const std::string& name) {
    const std::string beside_program = JoinPath(program_dir, name);
    if (!program_dir.empty() && ::access(program_dir.c_str(), W_OK) == 0) return beside_program;

    // A system-wide install: the user's own copy, seeded from the file beside the program
    // (written by the installer) the first time, so its settings are not lost.
    const std::string config_dir = JoinPath(XdgConfigHome(), "tervix");
    const std::string own = JoinPath(config_dir, name);
    MakeDirectories(config_dir);
    std::string seed;
    if (!IsRegularFile(own) && ReadSmallFile(beside_program, &seed) == ReadResult::ok)
        WriteFileAtomically(own, seed);
    return own;
}

}  // namespace detail

}  // namespace win
