// Choosing a backend by name.
#include "backend/backend.h"
#include "backend/backend_internal.h"

namespace win::backend {

Backend* create_backend(const std::string& name) {
    if (name == "headless") return create_headless_backend();
    if (name == "sdl") return create_sdl_backend();
    return nullptr;
}

}  // namespace win::backend
