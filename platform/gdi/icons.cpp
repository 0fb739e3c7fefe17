// Icons: loaded from the resource registry or built in, one shared icon per resource, drawn
// with their transparent pixels left as they are.
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "gdi/builtin_icons.h"
#include "gdi/gdi_internal.h"
#include "user/resources.h"

namespace win::gdi {
namespace {

// Every icon is shared: one per resource (or built-in name) for the whole run, as loading the
// same resource again gives the same icon. They live to the end of the process, and nothing
// needs to free them.
std::unordered_map<const void*, HICON>& icons_by_source() {
    static auto* icons = new std::unordered_map<const void*, HICON>;  // never destroyed
    return *icons;
}

std::unordered_set<HICON>& live_icons() {
    static std::unordered_set<HICON> icons;
    return icons;
}

HICON live_icon(HICON icon) { return icon && live_icons().count(icon) ? icon : nullptr; }

// The icon made from `source` by `draw`, made on the first call.
template <typename Draw>
HICON shared_icon(const void* source, Draw draw) {
    HICON& icon = icons_by_source()[source];
    if (!icon) {
        icon = new HICON__;
        draw(icon->argb);
        live_icons().insert(icon);
    }
    return icon;
}

HICON builtin_icon(const char* name) {
    struct Builtin {
        const char* name;
        void (*draw)(std::span<uint32_t>);
    };
    static const Builtin kBuiltins[] = {{IDI_HAND, draw_stop_icon},
                                        {IDI_EXCLAMATION, draw_exclamation_icon},
                                        {IDI_APPLICATION, draw_application_icon}};
    for (const Builtin& b : kBuiltins)
        if (std::strcmp(b.name, name) == 0) return shared_icon(&b, b.draw);
    return nullptr;
}

// A registered image, scaled to the icon size by nearest pixel if it differs.
HICON icon_from_image(const ImageResource& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height))
        return nullptr;
    return shared_icon(&image, [&image](std::span<uint32_t> argb) {
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                size_t sx = size_t(x) * size_t(image.width) / kIconSize;
                size_t sy = size_t(y) * size_t(image.height) / kIconSize;
                argb[size_t(y) * kIconSize + size_t(x)] =
                    image.pixels[sy * size_t(image.width) + sx];
            }
    });
}

// Source-over blend of one channel.
uint32_t blend(uint32_t over, uint32_t under, uint32_t alpha) {
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

}  // namespace

const uint32_t* icon_pixels(HICON icon) { return live_icon(icon) ? icon->argb.data() : nullptr; }

}  // namespace win::gdi

namespace win {

// The instance is not needed: every program's icons are in one registry.
HICON LoadIcon(HINSTANCE, const char* name) {
    if (!name) return nullptr;
    if (const ImageResource* image = FindIconResource(name)) return gdi::icon_from_image(*image);
    return gdi::builtin_icon(name);
}

// Loaded icons are shared: destroying one leaves it in place for the next LoadIcon.
BOOL DestroyIcon(HICON icon) { return gdi::live_icon(icon) ? TRUE : FALSE; }

// On a scaled surface each icon pixel covers scale x scale device pixels.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    if (!gdi::live_dc(hdc) || !gdi::live_icon(icon)) return FALSE;
    int left = x + hdc->origin.x, top = y + hdc->origin.y;
    RECT area = gdi::rect_intersect(RECT{left, top, left + gdi::kIconSize, top + gdi::kIconSize},
                                    hdc->clip);
    gdi::Surface& s = *hdc->surface;
    const int scale = s.scale;
    const RECT device = s.to_device(area);
    for (int sy = device.top; sy < device.bottom; ++sy)
        for (int sx = device.left; sx < device.right; ++sx) {
            uint32_t p =
                icon->argb[size_t(sy / scale - top) * gdi::kIconSize + size_t(sx / scale - left)];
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
