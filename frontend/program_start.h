// The tervix program: command line, display, the one-running-copy guard, the main window and
// the message loop.
#pragma once

#include <string>

namespace frontend {

// Options: --backend sdl|headless (default sdl), --screenshot FILE (headless: write the main
// window as a PNG file and end), --help, --version, and a file: a colour file to start with in
// Custom Color RDS (how the desktop opens a .klr file) or a picture as the Source File. With a
// copy already running, the file goes to it. Returns the exit status: 0, or 1 when there is no
// display or the command line is wrong.
int tervix_main(int argc, char** argv);

// Only one copy runs its main window per user and display. True in the first copy, which then
// serves the requests of later ones; a later one hands `file` (when not empty) to the first copy
// and brings it forward, or says that TERVIX runs when the first copy does not answer, and gets
// false.
bool first_copy(const std::string& file);

}  // namespace frontend
