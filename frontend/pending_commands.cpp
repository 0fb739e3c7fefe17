#include "frontend/pending_commands.h"

namespace frontend {

void run_create_color_dialog() {}

}  // namespace frontend
