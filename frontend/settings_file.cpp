#include "frontend/settings_file.h"

#include <array>
#include <string>

namespace frontend {

using namespace win;

namespace {

std::string read_value(const char* section, const char* key, const std::string& fallback) {
    std::array<char, MAX_PATH_LEN + 1> value{};
    GetPrivateProfileString(section, key, fallback.c_str(), value.data(), int(value.size()),
                            front().preferences.settings_file.c_str());
    return value.data();
}

}  // namespace

void load_preferences() {
    Preferences& p = front().preferences;
    p.program_directory = GetProgramDirectory();
    p.settings_file = SettingsFilePath(kSettingsFileName);
    read_preferences();
}

void read_preferences() {
    Preferences& p = front().preferences;
    p.viewer = read_value(kFilesSection, kViewerKey, kDefaultViewer);
    for (size_t kind = 0; kind < kFileKindCount; ++kind)
        p.directories[kind] =
            read_value(kDirectoriesSection, kDirectoryKeys[kind], p.program_directory);
}

bool write_preferences() {
    const Preferences& p = front().preferences;
    const char* file = p.settings_file.c_str();
    bool written = WritePrivateProfileString(kFilesSection, kViewerKey, p.viewer.c_str(), file);
    for (size_t kind = 0; kind < kFileKindCount; ++kind)
        written = WritePrivateProfileString(kDirectoriesSection, kDirectoryKeys[kind],
                                            p.directories[kind].c_str(), file) &&
                  written;
    return written;
}

std::string viewer_from_settings_file() {
    return read_value(kFilesSection, kViewerKey, kDefaultViewer);
}

}  // namespace frontend
