// The tervix program: command line, display, the one-running-copy guard, the main window and
// the message loop.
#pragma once

namespace frontend {

// Options: --backend sdl|headless (default sdl), --screenshot FILE (headless: write the main
// window as a PNG file and end), --help, --version, and a colour file to start with in Custom
// Color RDS (how the desktop opens a .klr file). Returns the exit status: 0, or 1 when there is
// no display or the command line is wrong.
int tervix_main(int argc, char** argv);

}  // namespace frontend
