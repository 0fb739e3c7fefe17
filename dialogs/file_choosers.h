// The open and save choosers, each call over a file-dialog record of its own, and the filter
// lists of the program's choosers.
#pragma once

#include <string>

#include "platform/windows.h"

namespace dialogs {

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
// before an existing file is overwritten. Either leaves the working directory at the chosen
// file's folder.
bool open_chooser(win::HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title);
bool save_chooser(win::HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title);

}  // namespace dialogs
