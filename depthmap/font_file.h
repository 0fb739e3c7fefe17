// Finding the file of a font by name through fontconfig.
#pragma once

#include <string>
#include <string_view>

namespace depthmap {

struct FontFile {
    std::string path;
    int index = 0;  // face index inside a collection
};

// The installed scalable font that best matches `name` ("DejaVu Sans:bold"); false when the name
// cannot be read or no font is installed.
bool find_font_file(std::string_view name, FontFile& file);

}  // namespace depthmap
