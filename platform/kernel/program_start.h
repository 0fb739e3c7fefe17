// Starting programs without a shell (internal to the layer: WinExec, WinHelp, the desktop
// entries of the Program Manager service).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win::detail {

// WinExec's results (> 31 is success).
inline constexpr UINT EXEC_STARTED = 33, EXEC_OUT_OF_MEMORY = 0, EXEC_FILE_NOT_FOUND = 2,
                      EXEC_PATH_NOT_FOUND = 3, EXEC_ACCESS_DENIED = 5, EXEC_NOT_A_PROGRAM = 11;

// A command line: the first word is the program (between double quotes when it holds
// blanks), the rest of the line, blanks and all, is one argument.
struct CommandLine {
    std::string program;
    std::string argument;  // empty: no argument
};
CommandLine SplitCommandLine(std::string_view line);

// The program file a name stands for: a name with '/' is itself; a bare name is searched in
// $PATH. "" when there is no such executable file.
std::string FindProgram(const std::string& name);

// Starts the program with these arguments, detached (a session of its own, never our child,
// standard input from /dev/null, none of our other descriptors). Reports a program that could
// not be executed (missing, not executable, not a program) as an error, not as started.
UINT StartDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace win::detail
