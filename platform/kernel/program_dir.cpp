// The running program's file and directory, the settings file's place, the error mode.
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <filesystem>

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

std::string GetDataDirectory() { return detail::DataDirectoryOf(GetProgramDirectory()); }

// Where the system's own programs live. Not the program's folder: the installer runs from the
// distribution media, which the user may remove, and what names this folder (the viewer
// "pbrush.exe", which stands for the desktop's image viewer; icons looked for here) must stay
// valid. So it is a stable folder of the user's, $XDG_DATA_HOME/tervix; nothing is kept in it.
UINT GetWindowsDirectory(char* buffer, UINT size) {
    const std::string dir = detail::JoinPath(detail::XdgDataHome(), "tervix");
    // A buffer too small gets nothing and the size it needs, so a caller can ask again.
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

std::string DataDirectoryOf(const std::string& program_dir) {
    std::error_code error;
    if (std::filesystem::is_directory(JoinPath(program_dir, "help"), error)) return program_dir;
    // Where `make install` and the package put them, relative to the programs' folder.
    std::string installed =
        (std::filesystem::path(program_dir) / TERVIX_DATA_FROM_PROGRAMS).lexically_normal();
    if (std::filesystem::is_directory(installed, error)) return installed;
    return program_dir;
}

std::string SettingsFilePathIn(const std::string& program_dir, const std::string& name) {
    std::string beside_program = JoinPath(program_dir, name);
    const bool installed_under_prefix = DataDirectoryOf(program_dir) != program_dir;
    if (!program_dir.empty() && !installed_under_prefix && ::access(program_dir.c_str(), W_OK) == 0)
        return beside_program;

    // A system-wide install, or one under a prefix: the user's own copy, seeded from the file
    // beside the program (written by the installer) the first time, so its settings are not lost.
    const std::string config_dir = JoinPath(XdgConfigHome(), "tervix");
    std::string own = JoinPath(config_dir, name);
    MakeDirectories(config_dir);
    std::string seed;
    if (!IsRegularFile(own) && ReadSmallFile(beside_program, &seed) == ReadResult::ok)
        WriteFileAtomically(own, seed);
    return own;
}

}  // namespace detail

}  // namespace win
