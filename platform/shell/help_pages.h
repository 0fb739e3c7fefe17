// Help pages (internal to the layer): WinHelp with the program directory spelled out.
#pragma once

#include <string>

#include "win/types.h"

namespace win::detail {

// Opens <program_dir>/help/index.html (contents) or help/search.html (search) with xdg-open.
// FALSE when the page or xdg-open is missing or cannot be started; TRUE for quit.
BOOL OpenHelpPage(const std::string& program_dir, UINT command);

}  // namespace win::detail
