// Starting and ending the layer on a backend.
#include <cstdlib>
#include <cstring>

#include "controls/controls.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

namespace {

constexpr float kDenseDisplayDpi = 144;  // from here on every window is drawn twice as large

// Dialog units and fonts keep their pixel sizes, which are tiny on a dense display: there the
// whole picture is drawn larger, fonts rasterised at the larger size.
int choose_scale(backend::Backend& backend, bool headless) {
    const char* forced = std::getenv("TERVIX_SCALE");
    if (forced && std::strlen(forced) == 1 && forced[0] >= '1' && forced[0] - '0' <= gdi::kMaxScale)
        return forced[0] - '0';
    return !headless && backend.display_dpi() >= kDenseDisplayDpi ? 2 : 1;
}

}  // namespace

BOOL InitPlatform(const char* backend_name, int scale) {
    State& s = state();
    if (s.started) return TRUE;
    std::string name = backend_name ? backend_name : "";
    s.backend = backend::create_backend(name);
    if (!s.backend) return FALSE;
    if (!s.backend->start()) {
        delete s.backend;
        s.backend = nullptr;
        return FALSE;
    }
    s.headless = name == "headless";
    s.scale = scale >= 1 && scale <= gdi::kMaxScale ? scale : choose_scale(*s.backend, s.headless);
    s.backend = backend::create_scaled_backend(s.backend, s.scale);
    s.started = true;

    // The desktop: the screen as a window, parent of nothing, for mapping and GetDC.
    auto desktop = std::make_unique<HWND__>();
    desktop->handle = reinterpret_cast<HWND>(s.next_handle++);
    desktop->proc = DefWindowProc;
    desktop->style = WS_VISIBLE;
    int width = 0, height = 0;
    s.backend->screen_size(&width, &height);
    desktop->rect = RECT{0, 0, width, height};
    s.desktop = desktop->handle;
    s.windows.emplace(reinterpret_cast<uintptr_t>(s.desktop), std::move(desktop));

    register_internal_classes();
    controls::RegisterStandardControls();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void ShutdownPlatform() {
    State& s = state();
    if (!s.started) return;
    menu_cancel();
    std::vector<HWND> tops = s.top_levels;
    for (HWND top : tops) DestroyWindow(top);
    s.backend->stop();
    s.queue.clear();
    s.timers.clear();
    s.started = false;
}

HINSTANCE GetProgramInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(1)); }

}  // namespace win

#if defined(__SANITIZE_ADDRESS__)
// The display's system libraries (D-Bus, which SDL opens) keep blocks to the end of the
// process; the leak check reports what our code leaves behind, not theirs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
