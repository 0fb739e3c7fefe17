// Pieces shared by the readers of the background's kinds.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/background_reader.h"
#include "engine/source_decoder.h"

namespace engine {

void show_background_error(Host& host, std::string_view text);

// "Background width must be between 10 and 3000" when it is not.
bool check_background_width(Host& host, int64_t width);

// PNG and JPEG backgrounds, from the stream whose first bytes told the kind; decoded whole into
// `background.pixels`. False after one message that names the format and the problem.
bool read_png_background(Host& host, const SourceStream& stream, BackgroundImage& background);
bool read_jpeg_background(Host& host, const SourceStream& stream, BackgroundImage& background);

}  // namespace engine
