// Commands that reach outside the main window: the image viewer, the help pages, About,
// Preferences and the Create Color File dialog. Each is one function, called by the command table
// at the right moment (view_commands.cpp, help_commands.cpp, about_dialog.cpp,
// preferences_dialog.cpp, create_color_command.cpp).
#pragma once

#include <string>

namespace frontend {

void view_image(const std::string& path);  // View, Source / Destination / Background File
void browse_images();                      // View, Browse
void show_help_contents();
void show_help_search();
void run_about_dialog();
void run_preferences_dialog();
void run_create_color_dialog();

}  // namespace frontend
