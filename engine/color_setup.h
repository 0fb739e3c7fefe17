// Colour set-up: decides which colour every palette index stands for, before the destination's
// palette is written. Random Color draws 256 colours from the named colours; Custom Color turns
// the bands of a colour definition file into a colour per picture height.
#pragma once

#include <cstdint>

#include "engine/color_arrays.h"
#include "engine/host.h"
#include "engine/random_generator.h"
#include "engine/settings.h"

namespace engine {

inline constexpr int16_t kTopToBottomBit = 0x20;  // Targa image descriptor: rows top to bottom

// Rows run bottom to top in every BMP destination, and in a Targa destination unless its
// source's descriptor says top to bottom.
bool rows_bottom_to_top(const Settings& settings, int source_descriptor);

// Fills entries 0-255 with named colours drawn at random, favouring the random background
// colour when its flag is set and it is not Black. Uses one draw per entry without a favoured
// colour, two per attempt with one.
void set_up_random_colors(const Settings& settings, ColorArrays& colors, RandomGenerator& random);

// Resets the colour arrays to the defaults (so every job gives the same picture whatever ran
// before it), then sets them up for the output style. Returns 1, or 0 after one message box with
// the caption "Color File Error".
int16_t set_up_colors(Host& host, const Settings& settings, int source_descriptor,
                      const char* color_file_path, ColorArrays& colors, RandomGenerator& random);

}  // namespace engine
