/*
 * Decides from file names alone whether a Generate may run. generate_check first refuses when any
 * two of source, destination and background name one file. It then classes each name with
 * named_kind and asks destination_can_follow whether the destination's kind suits its model: the
 * background for the Dual-Image Stereogram, the source otherwise. same_file is the only step that
 * asks the file system, through stat; the rest looks only at the text.
 */
#include "engine/generate_check.h"

#include <strings.h>
#include <sys/stat.h>
#include <string>

#include "engine/file_kinds.h"
#include "engine/settings.h"

namespace engine {

bool is_targa_name(std::string_view path) {
    // A dot before the last slash belongs to a directory name, so "a.tga/b" has no extension and
    // is not a Targa name.
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    // substr(0, 4) keeps at most four characters, so ".tg" gives three and fails the size test.
    const std::string_view extension = path.substr(dot).substr(0, 4);
    return extension.size() == 4 && strncasecmp(extension.data(), ".tga", 4) == 0;
}

NamedKind named_kind(std::string_view path) {
    // The order matters: "-" before any extension, and ".png" before names_png_or_jpeg, so only
    // names that function takes that are not ".png" names become Jpeg.
    if (path == kStandardStream) return NamedKind::Stream;
    if (has_extension(path, ".png")) return NamedKind::Png;
    if (names_png_or_jpeg(path)) return NamedKind::Jpeg;
    return is_targa_name(path) ? NamedKind::Targa : NamedKind::Bmp;
}

bool destination_can_follow(NamedKind destination, NamedKind model) {
    if (destination == NamedKind::Png || destination == NamedKind::Stream) return true;
    if (model == NamedKind::Stream) return true;
    // Worked case: a JPEG destination beside a Targa source becomes Bmp against Targa and is
    // refused; a Targa destination beside a PNG source becomes Targa against Targa and is allowed.
    if (destination == NamedKind::Jpeg) destination = NamedKind::Bmp;  // written as a BMP
    if (model == NamedKind::Png || model == NamedKind::Jpeg) model = NamedKind::Targa;
    return destination == model;
}

bool same_file(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // c_str would cut such a path at its first NUL and stat a different name, so these paths match
    // only by equal text.
    if (a.find('\0') != std::string_view::npos || b.find('\0') != std::string_view::npos)
        return false;
    struct stat first {
    }, second{};
    // If either stat fails, the paths count as different.
    return ::stat(std::string(a).c_str(), &first) == 0 &&
           ::stat(std::string(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::optional<std::string_view> generate_check(int16_t output_style, const JobPaths& paths) {
    // "-" as source and destination is standard input and standard output: two files.
    const bool pipe_through =
        paths.source == kStandardStream && paths.destination == kStandardStream;
    // Two "-" paths mean standard input and standard output, so they skip the text match; a "-"
    // background still matches a "-" source or destination.
    if ((!pipe_through && same_file(paths.source, paths.destination)) ||
        same_file(paths.source, paths.background) || same_file(paths.destination, paths.background))
        return "Source, Destination, and Background files must be different";
    const NamedKind destination = named_kind(paths.destination);
    if (output_style == kDualImage) {
        if (!destination_can_follow(destination, named_kind(paths.background)))
            return "Destination file must be same type as Background.";
    } else if (!destination_can_follow(destination, named_kind(paths.source))) {
        return "Destination file must be same type as Source.";
    }
    return std::nullopt;
}

}  // namespace engine
