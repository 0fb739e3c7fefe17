// Inside gdi/: the layer's own icons, drawn procedurally into kIconSize x kIconSize ARGB pixels.
#pragma once

#include <cstdint>
#include <span>

namespace win::gdi {

void draw_stop_icon(std::span<uint32_t> argb);         // red disc with a white cross
void draw_exclamation_icon(std::span<uint32_t> argb);  // yellow triangle with a black "!"
void draw_application_icon(std::span<uint32_t> argb);  // a small window

}  // namespace win::gdi
