// Help, Contents and Help, Search: the help pages installed with the program, opened by the
// desktop's browser. When they cannot be opened the user is told why instead of nothing happening.
#include <filesystem>
#include <string>

#include "frontend/external_commands.h"
#include "frontend/front_state.h"

namespace frontend {

using namespace win;

namespace {

constexpr const char* kHelpFile = "TERVIX.HLP";
constexpr const char* kEmptyKey = "";

// The page that `command` opens, among the program's run-time files.
std::string help_page(UINT command) {
    return GetDataDirectory() +
           (command == HELP_CONTENTS ? "/help/index.html" : "/help/search.html");
}

void tell_why_help_is_missing(const std::string& page) {
    std::error_code error;
    const std::string text =
        std::filesystem::is_regular_file(page, error)
            ? "The help page " + page +
                  " cannot be opened: the desktop's opener xdg-open is missing or did not start."
            : "The help page " + page +
                  " was not found. The help pages belong in the folder "
                  "help beside the program.";
    MessageBox(front().main_window, text.c_str(), kProgramName, MB_ICONEXCLAMATION);
}

void open_help(UINT command, uintptr_t data) {
    if (!WinHelp(front().main_window, kHelpFile, command, data))
        tell_why_help_is_missing(help_page(command));
}

}  // namespace

void show_help_contents() { open_help(HELP_CONTENTS, 0); }
void show_help_search() { open_help(HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(kEmptyKey)); }

}  // namespace frontend
