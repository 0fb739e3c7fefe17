// The engine names the files module's atomic destination without the module's prefix.
#pragma once

#include "engine/file_handle.h"
#include "files/atomic_destination.h"

namespace engine {

using files::AtomicDestination;

}  // namespace engine
