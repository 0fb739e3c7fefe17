// An animation's output file, which appears whole or not at all: it is written under a
// temporary name in its own folder and takes its name only when it is complete.
#pragma once

#include <string>
#include <string_view>

#include "engine/file_handle.h"
#include "engine/host.h"

namespace animation {

inline constexpr std::string_view kDestinationErrorCaption = "Destination File Error";

struct OutputFile {
    std::string path;       // the name it takes when complete
    std::string temporary;  // the name it has meanwhile; empty when there is none
    engine::FileHandle file;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // a file never committed is removed
};

// Creates the temporary file beside `path`; false after "Unable to open destination file".
bool open_output(engine::Host& host, OutputFile& output, std::string_view path);

// Closes the file and gives it its name; false after a message when that fails (the temporary
// file is then removed).
bool commit_output(engine::Host& host, OutputFile& output);

// Closes the file and removes it, when it was not committed.
void abandon_output(OutputFile& output);

}  // namespace animation
