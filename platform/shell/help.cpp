// Help requests: the HTML help installed with the program, opened by the desktop's browser
// through xdg-open. The help file name of the request is not used.
#include "kernel/file_io.h"
#include "kernel/kernel.h"
#include "kernel/program_start.h"
#include "shell/help_pages.h"
#include "shell/shell.h"

namespace win {

BOOL detail::OpenHelpPage(const std::string& program_dir, UINT command) {
    const char* page = nullptr;
    switch (command) {
    case HELP_QUIT: return TRUE;  // no help window of ours to close
    case HELP_CONTENTS:
    case HELP_CONTEXT: page = "help/index.html"; break;
    case HELP_PARTIALKEY: page = "help/search.html"; break;
    default: return FALSE;
    }
    const std::string path = JoinPath(program_dir, page);
    if (!IsRegularFile(path) || FindProgram("xdg-open").empty()) return FALSE;
    return StartDetached("xdg-open", {path}) > 31 ? TRUE : FALSE;
}

BOOL WinHelp(HWND, const char*, UINT command, uintptr_t) {
    return detail::OpenHelpPage(GetDataDirectory(), command);
}

}  // namespace win
