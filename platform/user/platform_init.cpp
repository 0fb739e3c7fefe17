// Starting and ending the layer on a backend.
#include <cstdlib>
#include <cstring>

#include "controls/controls.h"
#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

namespace {

constexpr float kDenseDisplayDpi = 144;  // from here on every window is drawn twice as large

// Dialog units and fonts keep their pixel sizes, which are tiny on a dense display: there the
// whole picture is drawn larger, fonts rasterised at the larger size.
// A scale the user set: TERVIX_SCALE, else the desktop's own GDK_SCALE; 0 when neither names one.
int forced_scale() {
    for (const char* name : {"TERVIX_SCALE", "GDK_SCALE"}) {
        const char* forced = std::getenv(name);
        if (forced && std::strlen(forced) == 1 && forced[0] >= '1' &&
            forced[0] - '0' <= gdi::kMaxScale)
            return forced[0] - '0';
    }
    return 0;
}

int choose_scale(backend::Backend& backend, bool headless) {
    if (const int forced = forced_scale()) return forced;
    return !headless && backend.display_dpi() >= kDenseDisplayDpi ? 2 : 1;
}

}  // namespace

BOOL InitPlatform(const char* backend_name, int scale) {
    State& s = state();
    if (s.started) return TRUE;
    std::string name = backend_name ? backend_name : "";
    s.backend.reset(backend::create_backend(name));
    if (!s.backend) return FALSE;
    if (!s.backend->start()) {
        s.backend.reset();
        return FALSE;
    }
    s.headless = name == "headless";
    s.scale = scale >= 1 && scale <= gdi::kMaxScale ? scale : choose_scale(*s.backend, s.headless);
    s.backend = backend::create_scaled_backend(std::move(s.backend), s.scale);
    s.started = true;

    // The desktop: the screen as a window, parent of nothing, for mapping and GetDC.
    auto desktop = std::make_unique<HWND__>();
    desktop->handle = reinterpret_cast<HWND>(s.serials.window++);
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

// The drawing objects the layer made for this run go with it: DCs left open, the system colour
// brushes.
static void release_layer_objects() {
    State& s = state();
    while (!s.open_dcs.empty()) close_surface_dc(s.open_dcs.begin()->first);
    for (const auto& [index, brush] : s.sys_color_brushes) DeleteObject(brush);
    s.sys_color_brushes.clear();
}

void ShutdownPlatform() {
    State& s = state();
    if (!s.started) return;
    menu_cancel();
    std::vector<HWND> tops = s.top_levels;
    for (HWND top : tops) DestroyWindow(top);
    release_layer_objects();
    s.backend->stop();
    // The next run starts from a fresh record; the old one's backend is freed with it.
    HandleSerials serials = s.serials;
    s = State{};
    s.serials = serials;
}

HINSTANCE GetProgramInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(1)); }

}  // namespace win

#if defined(__SANITIZE_ADDRESS__)
// The display's system libraries (D-Bus, which SDL opens) keep blocks to the end of the
// process; the leak check reports what our code leaves behind, not theirs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
