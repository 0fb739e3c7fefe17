// Screenshots: a surface written as an 8-bit RGB PNG through libpng's simplified API (which
// reports errors by result, not by long jumps).
#include <png.h>

#include <cstring>
#include <vector>

#include "backend/backend.h"

namespace win::backend {

bool write_png(const gdi::Surface& surface, const std::string& path) {
    if (surface.width <= 0 || surface.height <= 0 ||
        surface.pixels.size() != size_t(surface.width) * size_t(surface.height))
        return false;
    std::vector<uint8_t> rgb(surface.pixels.size() * 3);
    for (size_t i = 0; i < surface.pixels.size(); ++i) {
        uint32_t p = surface.pixels[i];
        rgb[3 * i] = uint8_t(p >> 16);
        rgb[3 * i + 1] = uint8_t(p >> 8);
        rgb[3 * i + 2] = uint8_t(p);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.width);
    image.height = png_uint_32(surface.height);
    image.format = PNG_FORMAT_RGB;
    bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(),
                                           png_int_32(surface.width) * 3, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace win::backend
