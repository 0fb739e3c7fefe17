// Choosing the source, destination, background or colour file of the main window: through its
// chooser, by a file dropped on the window, or by a colour file named on the command line or
// saved by the Create Color File dialog.
#pragma once

#include <string>

#include "frontend/front_state.h"

namespace frontend {

// The Source File, Destination File, Background File and Color File commands.
void choose_file(FileKind kind);
// A file dropped on the main window: a colour file (.klr) becomes the Color File, anything else
// the Source File, as if chosen in its chooser. A path that is no existing file only beeps.
void take_dropped_file(const std::string& path);

// A colour file named on the command line (as the desktop opens .klr files): Custom Color RDS
// with that file, as if it had been chosen.
void use_color_file(const std::string& path);
// A file named on the command line, also one a second start hands over: a colour file (.klr) as
// use_color_file takes it, anything else as the Source File, as a dropped file. A relative path
// is taken from the working directory.
void open_named_file(const std::string& path);
// Custom Color RDS with the colour file at `path` (`title`: its name with extension).
void switch_to_color_file(const std::string& path, const std::string& title);

}  // namespace frontend
