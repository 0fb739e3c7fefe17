// The open and save choosers, each call over a file-dialog record of its own, and choosing the
// source, destination, background or colour file of the main window.
#pragma once

#include <string>

#include "frontend/front_state.h"

namespace frontend {

// Filter lists: pairs of description and patterns, ended by an empty string.
extern const char* const kImageFilters;        // sources, backgrounds, Browse: PNG and JPEG too
extern const char* const kDestinationFilters;  // destinations: BMP, Targa, PNG
extern const char* const kColorFilters;
extern const char* const kViewerFilters;

struct ChooserRequest {
    const char* title;              // the chooser's caption
    const char* filters;            // one of the lists above
    int filter_index;               // 1-based
    const char* default_extension;  // without the dot
    std::string initial_directory;
};

// Both return true when the user chose a file: `path` and `title` then hold its full path and
// its name with extension. The open chooser wants an existing file; the save chooser asks
// before an existing file is overwritten.
bool open_chooser(HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title);
bool save_chooser(HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title);

// The Source File, Destination File, Background File and Color File commands.
void choose_file(FileKind kind);
// A file dropped on the main window: a colour file (.klr) becomes the Color File, anything else
// the Source File, as if chosen in its chooser. A path that is no existing file only beeps.
void take_dropped_file(const std::string& path);

// A colour file named on the command line (as the desktop opens .klr files): Custom Color RDS
// with that file, as if it had been chosen.
void use_color_file(const std::string& path);

}  // namespace frontend
