// The settings file tervix.ini: the image viewer (section `files`) and the directories in which
// the file choosers start (section `directories`). Read at window creation, when the Preferences
// dialog starts and when it is cancelled; written only by the dialog's Save. Values keep their
// letter case; other sections, keys and comments of the file are left as they are.
#pragma once

#include <array>

#include "frontend/front_state.h"

namespace frontend {

// [SECTION] Names and defaults
inline constexpr const char* kSettingsFileName = "tervix.ini";
inline constexpr const char* kFilesSection = "files";
inline constexpr const char* kViewerKey = "viewer";
inline constexpr const char* kDefaultViewer = "pbrush.exe";
inline constexpr const char* kDirectoriesSection = "directories";
// The key of each remembered directory, by FileKind, in the order they are written.
inline constexpr std::array<const char*, kFileKindCount> kDirectoryKeys{"source", "destination",
                                                                        "background", "color"};
// The picture options of the Options menu that are kept from one run to the next, in a section
// of their own: Oversample (1 for off, 2, 4 or 8) and Hidden Surfaces (0 or 1).
inline constexpr const char* kOptionsSection = "options";
inline constexpr const char* kOversampleKey = "oversample";
inline constexpr const char* kHiddenSurfacesKey = "hidden_surfaces";

// [SECTION] Operations
// Finds the program directory and the settings file, then reads the preferences.
void load_preferences();
// Reads the viewer and the four directories into the state; a missing file or key gives the
// default ("pbrush.exe", the program directory; for an installed program the folder it was
// started from, or the home folder). Values are cut at the platform's path limit.
void read_preferences();
// Writes the viewer, then the four directories, to the settings file (a new file gets `files`
// before `directories`). False when the file could not be written.
bool write_preferences();
// The viewer as the settings file holds it now (read at every use, not taken from memory).
std::string viewer_from_settings_file();
// Oversample and Hidden Surfaces from the settings file into `settings`; a missing or unknown
// value leaves the option off.
void read_picture_options(engine::Settings& settings);
// Writes both as `settings` has them (when one is chosen in the menu). False when the file could
// not be written.
bool write_picture_options(const engine::Settings& settings);

}  // namespace frontend
