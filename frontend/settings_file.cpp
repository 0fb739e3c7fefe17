/*
 * Reads and writes the program's ini-style settings file through the profile-string calls.
 * load_preferences must run first: it records the program directory, the settings file path and
 * whether the program counts as installed, and every later read and write uses them. The
 * preferences live in the shared front state. The picture options are read into, and written from,
 * an engine::Settings that the caller holds.
 */
#include "frontend/settings_file.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace frontend {

using namespace win;

namespace {

std::string read_value(const char* section, const char* key, const std::string& fallback) {
    // Zero-filled and one character longer than the path limit, so the returned text ends at the
    // first null and a longer value is cut at the limit.
    std::array<char, MAX_PATH_LEN + 1> value{};
    GetPrivateProfileString(section, key, fallback.c_str(), value.data(), int(value.size()),
                            front().preferences.settings_file.c_str());
    return value.data();
}

bool is_writable_directory(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// Where the choosers of an installed program start: the folder it was started from, or the home
// folder when that is the program's folder or cannot be written.
std::string installed_start_directory(const std::string& program_directory) {
    std::error_code error;
    std::string current = std::filesystem::current_path(error).string();
    if (!error && current != program_directory && is_writable_directory(current)) return current;
    const char* home = std::getenv("HOME");
    // Without a usable HOME, the current folder is kept even when it is the program folder or
    // cannot be written; if current_path failed, that text is empty.
    return home && *home ? home : current;
}

}  // namespace

void load_preferences() {
    Preferences& p = front().preferences;
    p.program_directory = GetProgramDirectory();
    p.settings_file = SettingsFilePath(kSettingsFileName);
    // A program directory that the user cannot write into and enter marks an installed program,
    // whose choosers then start elsewhere.
    p.installed = !is_writable_directory(p.program_directory);
    read_preferences();
}

void read_preferences() {
    Preferences& p = front().preferences;
    p.viewer = read_value(kFilesSection, kViewerKey, kDefaultViewer);
    const std::string start =
        p.installed ? installed_start_directory(p.program_directory) : p.program_directory;
    constexpr const char* kNoKey = "\n";  // no value of a settings file holds a line break
    for (size_t kind = 0; kind < kFileKindCount; ++kind) {
        p.directories[kind] = read_value(kDirectoriesSection, kDirectoryKeys[kind], kNoKey);
        // A key that is present but empty still counts as named: "source=" gives an empty
        // directory with folder_named true, while a missing key gives the start directory.
        p.folder_named[kind] = p.directories[kind] != kNoKey;
        if (!p.folder_named[kind]) p.directories[kind] = start;
    }
}

bool write_preferences() {
    const Preferences& p = front().preferences;
    const char* file = p.settings_file.c_str();
    bool written = WritePrivateProfileString(kFilesSection, kViewerKey, p.viewer.c_str(), file);
    // The write comes before `&& written`, so every key is still tried after an earlier failure,
    // and the result is false if any write failed.
    for (size_t kind = 0; kind < kFileKindCount; ++kind)
        written = WritePrivateProfileString(kDirectoriesSection, kDirectoryKeys[kind],
                                            p.directories[kind].c_str(), file) &&
                  written;
    return written;
}

void read_picture_options(engine::Settings& settings) {
    const std::string oversample = read_value(kOptionsSection, kOversampleKey, "1");
    settings.oversample = 1;
    // Only the exact texts 2, 4 and 8 are taken, and their digit becomes the value; "3", "16" or
    // "08" leave 1.
    for (const char* value : {"2", "4", "8"})
        if (oversample == value) settings.oversample = int16_t(value[0] - '0');
    // Only the exact text "1" turns it on; anything else, a missing key included, gives 0.
    settings.hidden_surfaces = read_value(kOptionsSection, kHiddenSurfacesKey, "0") == "1" ? 1 : 0;
}

bool write_picture_options(const engine::Settings& settings) {
    const char* file = front().preferences.settings_file.c_str();
    const std::string oversample = std::to_string(settings.oversample);
    const bool written =
        WritePrivateProfileString(kOptionsSection, kOversampleKey, oversample.c_str(), file);
    return WritePrivateProfileString(kOptionsSection, kHiddenSurfacesKey,
                                     settings.hidden_surfaces ? "1" : "0", file) &&
           written;
}

std::string viewer_from_settings_file() {
    return read_value(kFilesSection, kViewerKey, kDefaultViewer);
}

}  // namespace frontend
