// An animation's output file, which appears whole or not at all: it goes through the engine's
// atomic destination, so a file that fails part-way leaves the old file (or none) in its place.
#pragma once

#include <string>
#include <string_view>

#include "engine/atomic_destination.h"
#include "engine/host.h"

namespace animation {

inline constexpr std::string_view kDestinationErrorCaption = "Destination File Error";

struct OutputFile {
    std::string path;                       // the name it takes when complete
    engine::AtomicDestination destination;  // dropped unless committed
};

// Opens the file the output is written to; false after "Unable to open destination file".
bool open_output(engine::Host& host, OutputFile& output, std::string_view path);

// Closes the file and gives it its name; false after a message when that fails (what was
// written is then dropped).
bool commit_output(engine::Host& host, OutputFile& output);

// Drops what was written, when it was not committed.
void abandon_output(OutputFile& output);

}  // namespace animation
