// The stop, exclamation and application icons, drawn from simple shapes with hard edges (every
// pixel fully opaque or fully transparent, like the classic 16-colour icons).
#include "gdi/builtin_icons.h"

#include <algorithm>
#include <cmath>

#include "gdi/surface.h"

namespace win::gdi {
namespace {

// Only this value has a zero alpha byte, and every colour has alpha 0xFF, so each pixel is either
// fully transparent or fully opaque.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000,
                   kDarkRed = 0xFF800000, kYellow = 0xFFFFFF00, kNavy = 0xFF000080,
                   kGrey = 0xFFC0C0C0;

// `argb` must hold kIconSize * kIconSize values. Each pixel is tested at its centre, so pixel (0,
// 0) is shaded at (0.5, 0.5).
template <typename Shade>
void paint(std::span<uint32_t> argb, Shade shade) {
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            argb[size_t(y) * kIconSize + size_t(x)] = shade(double(x) + 0.5, double(y) + 0.5);
}

}  // namespace

void draw_stop_icon(std::span<uint32_t> argb) {
    paint(argb, [](double x, double y) {
        double dx = x - 16.0, dy = y - 16.0;
        double d = std::sqrt(dx * dx + dy * dy);
        // The disc has radius 15 around (16, 16). Its outer band, from 13.8 to 15, is dark red.
        if (d > 15.0) return kClear;
        if (d > 13.8) return kDarkRed;
        // The cross is the two diagonals, where |dx - dy| or |dx + dy| is below 2.3, cut to a
        // square of half-side 7.5.
        bool on_cross = std::max(std::abs(dx), std::abs(dy)) < 7.5 &&
                        (std::abs(dx - dy) < 2.3 || std::abs(dx + dy) < 2.3);
        return on_cross ? kWhite : kRed;
    });
}

void draw_exclamation_icon(std::span<uint32_t> argb) {
    paint(argb, [](double x, double y) {
        // Apex at (16, 1), base on y = 30 from x = 1 to x = 31.
        constexpr double kTop = 1.0, kBase = 30.0, kHalf = 15.0;
        if (y < kTop || y > kBase) return kClear;
        // The half-width grows linearly from 0 at the apex to 15 at the base. At y = 15.5 it is
        // 14.5 / 29 * 15 = 7.5.
        double half = (y - kTop) / (kBase - kTop) * kHalf;
        double from_edge = half - std::abs(x - 16.0);
        if (from_edge < 0) return kClear;
        // The black outline is 1.6 wide along the slanted sides and 1.2 high along the base.
        if (from_edge < 1.6 || y > kBase - 1.2) return kBlack;
        bool bar = std::abs(x - 16.0) < 1.5 && y >= 9.0 && y < 21.0;
        bool dot = std::abs(x - 16.0) < 1.5 && y >= 23.0 && y < 26.0;
        return bar || dot ? kBlack : kYellow;
    });
}

void draw_application_icon(std::span<uint32_t> argb) {
    paint(argb, [](double x, double y) {
        if (x < 2 || x > 30 || y < 4 || y > 28) return kClear;
        // A one-pixel black border sits just inside the clear margin. Inside it there is a navy
        // title band above y = 9, a grey inner frame, and a white client area.
        if (x < 3 || x > 29 || y < 5 || y > 27) return kBlack;
        return y < 9 ? kNavy : (x < 4 || x > 28 || y > 26) ? kGrey : kWhite;
    });
}

}  // namespace win::gdi
