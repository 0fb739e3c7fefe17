// Help, Contents and Help, Search: the help pages installed beside the program, opened by the
// desktop's browser. When they cannot be opened the user is told why instead of nothing happening.
#include <string>

#include "frontend/front_state.h"
#include "frontend/pending_commands.h"

namespace frontend {

namespace {

constexpr const char* kHelpFile = "TERVIX.HLP";
constexpr const char* kEmptyKey = "";

void tell_why_help_is_missing() {
    const std::string pages = GetProgramDirectory() + "/help";
    const std::string text =
        IsDirectory(pages.c_str())
            ? "The help pages in " + pages +
                  " cannot be opened: the desktop's opener xdg-open is missing or did not start."
            : "The help pages were not found. They belong in the folder " + pages + ".";
    MessageBox(front().main_window, text.c_str(), kProgramName, MB_ICONEXCLAMATION);
}

void open_help(UINT command, uintptr_t data) {
    if (!WinHelp(front().main_window, kHelpFile, command, data)) tell_why_help_is_missing();
}

}  // namespace

void show_help_contents() { open_help(HELP_CONTENTS, 0); }
void show_help_search() { open_help(HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(kEmptyKey)); }

}  // namespace frontend
