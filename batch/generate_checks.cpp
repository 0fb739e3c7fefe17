#include "batch/generate_checks.h"

#include "batch/command_line.h"
#include "engine/file_kinds.h"

namespace batch {

std::optional<std::string_view> generate_check(const engine::Settings& settings,
                                               const engine::JobPaths& paths) {
    if (paths.source == paths.destination || paths.source == paths.background ||
        paths.destination == paths.background)
        return "Source, Destination, and Background files must be different";
    // Any source may go to a PNG destination; a PNG or JPEG source or background counts as a
    // Targa file, and standard input is known only by its content.
    if (settings.destination_is_png) return std::nullopt;
    const bool destination_is_targa = settings.destination_is_targa != 0;
    auto counts_as_targa = [](std::string_view path) {
        return has_targa_extension(path) || engine::names_png_or_jpeg(path);
    };
    if (settings.output_style == engine::kDualImage) {
        if (destination_is_targa != counts_as_targa(paths.background))
            return "Destination file must be same type as Background.";
    } else if (paths.source != engine::kStandardStream &&
               destination_is_targa != counts_as_targa(paths.source)) {
        return "Destination file must be same type as Source.";
    }
    return std::nullopt;
}

}  // namespace batch
