/*
 * Forwards the frontend's create-colour command to the colour editor.
 */
#include "frontend/pending_commands.h"

#include "coloreditor/create_color_dialog.h"

namespace frontend {

void run_create_color_dialog() { coloreditor::run_create_color_dialog(); }

}  // namespace frontend
