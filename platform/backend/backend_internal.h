// Inside backend/: the two backends' constructors and what they share.
#pragma once

#include "backend/backend.h"

namespace win::backend {

Backend* create_headless_backend();
Backend* create_sdl_backend();

}  // namespace win::backend
