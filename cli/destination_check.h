// The checks every program makes on its destination before any work: a picture is never written
// to a terminal, into a directory's name, or under the name of a kind of picture it does not
// write (a PNG in "out.jpg"). A name with no extension, or an extension of no picture kind, is
// left to the program ("out.txt" is a BMP file for tervix-batch, a PNG for tervix-reveal).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

struct DestinationKinds {
    // The extensions the program writes, lower case with the dot (".png").
    std::span<const std::string_view> extensions;
};

// Why `path` cannot be the destination, or nothing. "-" is standard output, refused when it is
// a terminal (`standard_output_is_terminal`).
std::optional<std::string> destination_refusal(std::string_view path, const DestinationKinds& kinds,
                                               bool standard_output_is_terminal);

// Whether the program's standard output is a terminal.
bool standard_output_is_terminal();

}  // namespace cli
