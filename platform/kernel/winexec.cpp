// WinExec: a command line becomes a detached program start without a shell. Two names stand
// for services of this platform: the default image viewer and the Program Manager.
#include <string_view>

#include "kernel/ascii_text.h"
#include "kernel/kernel.h"
#include "kernel/program_start.h"
#include "shell/shell.h"

namespace win {

namespace {

std::string_view FileName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

UINT WinExec(const char* command_line, int) {
    if (command_line == nullptr) return detail::EXEC_FILE_NOT_FOUND;
    detail::CommandLine command = detail::SplitCommandLine(command_line);
    if (command.program.empty()) return detail::EXEC_FILE_NOT_FOUND;

    // The Program Manager answers DDE in this process: our windows live here.
    if (detail::SameTextCaseBlind(command.program, "progman") ||
        detail::SameTextCaseBlind(command.program, "progman.exe"))
        return StartProgramManagerService() ? detail::EXEC_STARTED : detail::EXEC_OUT_OF_MEMORY;
    // The settings file's default viewer, pbrush.exe, stands for the desktop's image viewer.
    if (detail::SameTextCaseBlind(FileName(command.program), "pbrush.exe"))
        command.program = "xdg-open";

    std::vector<std::string> arguments;
    if (!command.argument.empty()) arguments.push_back(command.argument);
    return detail::StartDetached(command.program, arguments);
}

}  // namespace win
