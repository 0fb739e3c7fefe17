#include "frontend/pending_commands.h"

namespace frontend {

void view_image(const std::string&) {}
void browse_images() {}
void show_help_contents() {}
void show_help_search() {}
void run_about_dialog() {}
void run_preferences_dialog() {}
void run_create_color_dialog() {}

}  // namespace frontend
