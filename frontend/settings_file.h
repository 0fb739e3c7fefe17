// Where the settings file lies and what it holds: the image viewer and the directories in which
// the file choosers start.
#pragma once

namespace frontend {

// Finds the program directory and the settings file, then reads the preferences into the state
// (every value missing from the file takes its default: "pbrush.exe" and the program directory).
void load_preferences();

}  // namespace frontend
