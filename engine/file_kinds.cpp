#include "engine/file_kinds.h"

namespace engine {

bool has_extension(std::string_view path, std::string_view extension) {
    if (path.size() < extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != extension[i]) return false;
    }
    return true;
}

bool names_png_destination(std::string_view path) {
    return path == kStandardStream || has_extension(path, ".png");
}

bool names_png_or_jpeg(std::string_view path) {
    return has_extension(path, ".png") || has_extension(path, ".jpg") ||
           has_extension(path, ".jpeg");
}

}  // namespace engine
