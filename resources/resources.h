// The resources of tervix: menus, icons (and, as they come, dialog templates), registered with
// the platform layer by name before the main window is made.
#pragma once

namespace resources {

// Registers "TervixMenu" and "TervixIcon1".."TervixIcon4". Safe to call more than once.
void register_tervix_resources();
// Registers "AboutDialogBox" and "ConfigureDialogBox" (part of the call above).
void register_tervix_dialogs();

}  // namespace resources
