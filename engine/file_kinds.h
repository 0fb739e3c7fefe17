// File kinds told from names, for the front ends. The engine tells a source's kind from its
// content; a destination's kind, and the type a file counts as in the Generate checks, go by
// the name's extension, compared case-blind.
#pragma once

#include <string_view>

namespace engine {

// "-" stands for standard input as a source and standard output as a destination.
inline constexpr std::string_view kStandardStream = "-";

// Whether `path` ends in `extension` (".png"), letter case not counting.
bool has_extension(std::string_view path, std::string_view extension);

// A PNG destination: a name ending in .png, or standard output.
bool names_png_destination(std::string_view path);

// A PNG or JPEG picture by its name (.png, .jpg, .jpeg). Such a source or background counts as
// a Targa file in the type checks: a PNG or JPEG source acts as a Targa source.
bool names_png_or_jpeg(std::string_view path);

}  // namespace engine
