// The engine names the files module's handle without the module's prefix.
#pragma once

#include "files/file_handle.h"

namespace engine {

using files::create_for_writing;
using files::error_text;
using files::FileHandle;
using files::open_for_reading;
using files::open_unnamed_temporary;

}  // namespace engine
