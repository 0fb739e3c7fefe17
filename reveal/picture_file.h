// Reading a stereogram of any picture kind the system reads, as grey levels, and writing what is
// revealed: a PNG, or an 8-bit grey Targa (Type 3) for a name ending in .tga.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reveal/grey_picture.h"
#include "reveal/reveal_depth.h"

namespace reveal {

enum class OutputKind { Png, Targa };

// The kind a name asks for, letter case aside ("-", standard output, takes a PNG); nothing for
// any other name.
std::optional<OutputKind> output_kind(std::string_view path);

// The bytes reading and revealing the picture in `path` hold at most, from its header's size;
// nothing when the header cannot tell (the reader then reports what is wrong with the file).
std::optional<uint64_t> memory_needed(const std::string& path);

// False with `error` set when the file cannot be read.
bool load_grey_picture(const std::string& path, GreyPicture& picture, std::string& error);

// A depth map as a 16-bit grey PNG, or an 8-bit Targa of round(depth / 257). Written to a
// temporary file that replaces `path` only when it is whole; false with `error` set otherwise.
bool save_depth_map(const std::string& path, OutputKind kind, const DepthMap& depth,
                    std::string& error);
// A grey picture as an 8-bit grey PNG or Targa, written in the same way.
bool save_grey_picture(const std::string& path, OutputKind kind, const GreyPicture& picture,
                       std::string& error);

}  // namespace reveal
