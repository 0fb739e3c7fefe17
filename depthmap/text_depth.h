// Depth maps of text: the text drawn with an outline font, centred and scaled to fill the
// picture inside a margin, as a raised plateau at the nearest depth.
#pragma once

#include <string>
#include <string_view>

#include "depthmap/depth_image.h"

namespace depthmap {

inline constexpr std::string_view kDefaultFont = "DejaVu Sans:bold";

struct TextRequest {
    std::string text;                // UTF-8; a line end or the two characters "\n" break lines
    std::string font{kDefaultFont};  // a font name as fontconfig reads it ("Family:style")
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    float bevel = 0.0f;  // pixels of rounded edge; 0 a flat plateau with sharp sides
};

// Fills `image` (request.width x request.height). False with `error` set when no font matches
// the name, the font cannot be read, or the text has nothing to draw.
bool render_text_depth(const TextRequest& request, DepthImage& image, std::string& error);

}  // namespace depthmap
