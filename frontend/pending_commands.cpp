#include "frontend/pending_commands.h"

namespace frontend {

void show_help_contents() {}
void show_help_search() {}
void run_about_dialog() {}
void run_preferences_dialog() {}
void run_create_color_dialog() {}

}  // namespace frontend
