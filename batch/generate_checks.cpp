#include "batch/generate_checks.h"

#include "batch/command_line.h"

namespace batch {

std::optional<std::string_view> generate_check(const engine::Settings& settings,
                                               const engine::JobPaths& paths) {
    if (paths.source == paths.destination || paths.source == paths.background ||
        paths.destination == paths.background)
        return "Source, Destination, and Background files must be different";
    const bool destination_is_targa = settings.destination_is_targa != 0;
    if (settings.output_style == engine::kDualImage) {
        if (destination_is_targa != has_targa_extension(paths.background))
            return "Destination file must be same type as Background.";
    } else if (destination_is_targa != has_targa_extension(paths.source)) {
        return "Destination file must be same type as Source.";
    }
    return std::nullopt;
}

}  // namespace batch
