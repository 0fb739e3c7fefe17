// Icons: loaded from the resource registry or built in, drawn with their transparent pixels
// left as they are.
#include <cstring>
#include <unordered_set>

#include "gdi/builtin_icons.h"
#include "gdi/gdi_internal.h"
#include "user/resources.h"

namespace win::gdi {
namespace {

std::unordered_set<HICON>& live_icons() {
    static std::unordered_set<HICON> icons;
    return icons;
}

HICON live_icon(HICON icon) { return icon && live_icons().count(icon) ? icon : nullptr; }

HICON new_icon(bool shared) {
    HICON icon = new HICON__;
    icon->shared = shared;
    live_icons().insert(icon);
    return icon;
}

HICON builtin_icon(const char* name) {
    struct Builtin {
        const char* name;
        void (*draw)(std::span<uint32_t>);
        HICON icon;
    };
    static Builtin builtins[] = {{IDI_HAND, draw_stop_icon, nullptr},
                                 {IDI_EXCLAMATION, draw_exclamation_icon, nullptr},
                                 {IDI_APPLICATION, draw_application_icon, nullptr}};
    for (Builtin& b : builtins) {
        if (std::strcmp(b.name, name) != 0) continue;
        if (!b.icon) {
            b.icon = new_icon(true);
            b.draw(b.icon->argb);
        }
        return b.icon;
    }
    return nullptr;
}

// A copy of a registered image, scaled to the icon size by nearest pixel if it differs.
HICON icon_from_image(const ImageResource& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height))
        return nullptr;
    HICON icon = new_icon(false);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            size_t sx = size_t(x * image.width / kIconSize), sy = size_t(y * image.height / kIconSize);
            icon->argb[size_t(y * kIconSize + x)] = image.pixels[sy * size_t(image.width) + sx];
        }
    return icon;
}

// Source-over blend of one channel.
uint32_t blend(uint32_t over, uint32_t under, uint32_t alpha) {
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

}  // namespace

const uint32_t* icon_pixels(HICON icon) {
    return live_icon(icon) ? icon->argb.data() : nullptr;
}

}  // namespace win::gdi

namespace win {

// The instance is not needed: every program's icons are in one registry.
HICON LoadIcon(HINSTANCE, const char* name) {
    if (!name) return nullptr;
    if (const ImageResource* image = FindIconResource(name)) return gdi::icon_from_image(*image);
    return gdi::builtin_icon(name);
}

BOOL DestroyIcon(HICON icon) {
    if (!gdi::live_icon(icon)) return FALSE;
    if (icon->shared) return TRUE;
    gdi::live_icons().erase(icon);
    delete icon;
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    if (!gdi::live_dc(hdc) || !gdi::live_icon(icon)) return FALSE;
    int left = x + hdc->origin.x, top = y + hdc->origin.y;
    RECT area = gdi::rect_intersect(RECT{left, top, left + gdi::kIconSize, top + gdi::kIconSize},
                                    hdc->clip);
    gdi::Surface& s = *hdc->surface;
    for (int sy = area.top; sy < area.bottom; ++sy)
        for (int sx = area.left; sx < area.right; ++sx) {
            uint32_t p = icon->argb[size_t((sy - top) * gdi::kIconSize + (sx - left))];
            uint32_t alpha = p >> 24;
            if (alpha == 0) continue;
            uint32_t& d = s.pixels[size_t(sy) * size_t(s.width) + size_t(sx)];
            if (alpha == 255) {
                d = p & 0xFFFFFF;
                continue;
            }
            uint32_t r = gdi::blend((p >> 16) & 0xFF, (d >> 16) & 0xFF, alpha);
            uint32_t g = gdi::blend((p >> 8) & 0xFF, (d >> 8) & 0xFF, alpha);
            uint32_t b = gdi::blend(p & 0xFF, d & 0xFF, alpha);
            d = (r << 16) | (g << 8) | b;
        }
    gdi::mark_dirty(*hdc, area);
    return TRUE;
}

}  // namespace win
