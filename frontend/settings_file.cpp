#include "frontend/settings_file.h"

#include "frontend/front_state.h"

namespace frontend {

void load_preferences() {
    Preferences& p = front().preferences;
    p.program_directory = GetProgramDirectory();
    p.settings_file = SettingsFilePath("tervix.ini");
    // The settings file's own values come with the Preferences dialog; until then every
    // preference has its default.
    p.viewer = "pbrush.exe";
    p.directories.fill(p.program_directory);
}

}  // namespace frontend
