#include "reveal/picture_file.h"

#include <vector>

#include "engine/picture.h"

namespace reveal {

bool load_grey_picture(const std::string& path, GreyPicture& picture, std::string& error) {
    engine::Picture read;
    if (!engine::read_picture(path, read, error)) return false;
    picture.reset(read.width, read.height);
    const auto level = [&](int x, int y, int channel) {
        const uint16_t sample = read.sample(x, y, channel);
        return uint8_t(read.bits == 16 ? (sample + 128) / 257 : sample);
    };
    for (int y = 0; y < read.height; ++y) {
        uint8_t* row = picture.row(y);
        for (int x = 0; x < read.width; ++x)
            row[x] = read.channels == 1
                         ? level(x, y, 0)
                         : grey_level(level(x, y, 0), level(x, y, 1), level(x, y, 2));
    }
    return true;
}

bool save_grey_picture(const std::string& path, const GreyPicture& picture, std::string& error) {
    engine::PngFormat format;
    format.width = uint32_t(picture.width);
    format.height = uint32_t(picture.height);
    format.color = engine::PngColor::Grey;
    format.bit_depth = 8;
    const std::vector<uint16_t> samples(picture.values.begin(), picture.values.end());
    if (engine::write_png_picture(path, format, samples, error)) return true;
    error = path + ": " + error;
    return false;
}

}  // namespace reveal
