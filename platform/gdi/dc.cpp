// Device contexts: made by the window manager over a window's surface, or as memory DCs over a
// bitmap; their state (colours, mode, selected objects) and SaveDC/RestoreDC.
#include <unordered_set>

#include "gdi/gdi_internal.h"

namespace win::gdi {
namespace {

// SaveDC refuses a 65th nested save.
constexpr int kMaxSavedStates = 64;  // SaveDC nesting; deeper saves fail

// Registry of every DC made and not yet destroyed. live_dc checks handles against it.
std::unordered_set<HDC>& live_dcs() {
    static std::unordered_set<HDC> dcs;
    return dcs;
}

// Each saved copy holds its own reference to the selected objects. release_state drops them again.
void hold_state(const DcState& state) {
    for (HGDIOBJ object : {state.pen, state.brush, state.font, state.bitmap}) hold(object);
}

void release_state(const DcState& state) {
    for (HGDIOBJ object : {state.pen, state.brush, state.font, state.bitmap}) release(object);
}

// A new DC starts with the stock black pen, white brush and system font, and no bitmap.
HDC new_dc() {
    HDC dc = new HDC__;
    dc->state.pen = stock_object(BLACK_PEN);
    dc->state.brush = stock_object(WHITE_BRUSH);
    dc->state.font = stock_object(SYSTEM_FONT);
    live_dcs().insert(dc);
    return dc;
}

}  // namespace

// Returns null for a null, destroyed or unknown handle, which every entry point here tests first.
HDC live_dc(HDC hdc) { return hdc && live_dcs().count(hdc) ? hdc : nullptr; }

void attach_memory_surface(HDC__& dc) {
    HGDIOBJ bitmap = dc.state.bitmap;
    // A memory DC with no bitmap selected draws on its 1x1 placeholder. The clip resets to the
    // whole surface.
    dc.surface = bitmap ? &bitmap->bitmap : &dc.placeholder;
    dc.base_clip = dc.surface->logical_bounds();
    dc.clip = dc.base_clip;
}

HDC create_dc(Surface* surface, POINT origin, RECT clip) {
    if (!surface) return nullptr;
    HDC dc = new_dc();
    dc->surface = surface;
    dc->origin = origin;
    // `base_clip` is the clip as created, limited to the surface. `clip` starts equal to it.
    dc->base_clip = rect_intersect(clip, surface->logical_bounds());
    dc->clip = dc->base_clip;
    return dc;
}

void destroy_dc(HDC hdc) {
    if (!live_dc(hdc)) return;
    live_dcs().erase(hdc);
    release_state(hdc->state);
    // Saved states hold references too, so each one must be released.
    for (const DcState& state : hdc->saved) release_state(state);
    delete hdc;
}

void intersect_dc_clip(HDC hdc, RECT clip) {
    if (!live_dc(hdc)) return;
    hdc->base_clip = rect_intersect(hdc->base_clip, clip);
    hdc->clip = rect_intersect(hdc->clip, clip);
}

RECT dc_dirty_rect(HDC hdc) { return live_dc(hdc) ? hdc->dirty : RECT{}; }

}  // namespace win::gdi

namespace win {

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    if (!gdi::live_dc(hdc)) return 0;
    COLORREF previous = hdc->state.text_color;
    // Only the low 24 bits of the colour are kept.
    hdc->state.text_color = color & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC hdc) { return gdi::live_dc(hdc) ? hdc->state.text_color : 0; }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    if (!gdi::live_dc(hdc)) return 0;
    COLORREF previous = hdc->state.bk_color;
    hdc->state.bk_color = color & 0xFFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC hdc) { return gdi::live_dc(hdc) ? hdc->state.bk_color : 0; }

int SetBkMode(HDC hdc, int mode) {
    // Any other mode returns 0 and leaves the DC unchanged.
    if (!gdi::live_dc(hdc) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = hdc->state.bk_mode;
    hdc->state.bk_mode = mode;
    return previous;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!gdi::live_dc(hdc)) return 0;
    switch (index) {
    case NUMCOLORS: return -1;  // true colour
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES: return hdc->surface->logical_bounds().right;
    case VERTRES: return hdc->surface->logical_bounds().bottom;
    default: return 0;
    }
}

int SaveDC(HDC hdc) {
    // The return value is the new depth, 1 for the first save; 0 means failure.
    if (!gdi::live_dc(hdc) || int(hdc->saved.size()) >= gdi::kMaxSavedStates) return 0;
    hdc->saved.push_back(hdc->state);
    gdi::hold_state(hdc->state);
    return int(hdc->saved.size());
}

// `saved` is a level SaveDC returned, or negative: that many levels back from the last.
BOOL RestoreDC(HDC hdc, int saved) {
    if (!gdi::live_dc(hdc)) return FALSE;
    int count = int(hdc->saved.size());
    // A negative value counts back from the last save. With 3 saves, -1 gives level 3 and -2 gives
    // level 2.
    int level = saved < 0 ? count + 1 + saved : saved;
    if (level < 1 || level > count) return FALSE;
    // The current state's references are dropped. The copied saved state keeps its own references
    // and now owns them as the current state.
    gdi::release_state(hdc->state);
    hdc->state = hdc->saved[size_t(level - 1)];
    // With count 3 and level 2: state becomes saved[1], saved[2] is released, and the vector
    // shrinks to one entry.
    for (int i = level; i < count; ++i) gdi::release_state(hdc->saved[size_t(i)]);
    hdc->saved.resize(size_t(level - 1));
    // The restored state may select a different bitmap, so the surface and clip are attached
    // again.
    if (hdc->memory) gdi::attach_memory_surface(*hdc);
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    HDC dc = gdi::new_dc();
    dc->memory = true;
    dc->placeholder.resize(1, 1, 0);
    gdi::attach_memory_surface(*dc);
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    if (!gdi::live_dc(hdc)) return FALSE;
    gdi::destroy_dc(hdc);
    return TRUE;
}

}  // namespace win
