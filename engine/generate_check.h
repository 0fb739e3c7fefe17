// The checks a Generate makes before the job runs, shared by the main window and tervix-batch:
// source, destination and background must be three different files, and the destination must
// be of the kind its model (the source, or the background for the Dual-Image Stereogram) is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/job.h"

namespace engine {

inline constexpr std::string_view kGenerateCaption = "TERVIX";

// The kind of picture a file's name asks for. New kinds are added here and in
// destination_can_follow(), and nowhere else. A PNG or JPEG name asks for that kind as a source
// or background; as a destination, a PNG name and "-" (standard output) ask for a PNG, and a
// JPEG name for a BMP as any other name does. "-" as a source is standard input, whose kind only
// its content tells.
enum class NamedKind : uint8_t { Bmp, Targa, Png, Jpeg, Stream };

// A name is a Targa name when the first four characters of its extension, dot included, are
// ".tga" in any letter case: "a.TGA" and "a.tgax" are Targa names, "a.tg" and "tga" are not.
bool is_targa_name(std::string_view path);
NamedKind named_kind(std::string_view path);

// True when a destination of kind `destination` can be made from a model of kind `model`: any
// model may go to a PNG; a BMP or Targa destination needs a model of its own kind, PNG and JPEG
// models acting as Targa files; standard input goes anywhere.
bool destination_can_follow(NamedKind destination, NamedKind model);

// True when the two paths name one file: equal text (letter case counting; two empty paths are
// equal), or the same device and inode, which catches "./x" beside "x", hard links and
// symbolic links. A path that does not exist is the same only as the same text.
bool same_file(std::string_view a, std::string_view b);

// The message that stops a Generate, or nothing when the job may run. The kinds go by the names.
std::optional<std::string_view> generate_check(int16_t output_style, const JobPaths& paths);

}  // namespace engine
