// The two files of a conversion: opened as the command line names them, closed on every path,
// read and written in whole blocks so that a file that ends early or a write that fails is
// reported with the file's name instead of being taken for data. The output is made only once
// the input's header has been checked, and it replaces a file of that name only when the whole
// conversion has been written: a conversion that stops leaves the folder as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "engine/atomic_destination.h"

namespace converters {

// Exit statuses of the three programs.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ConversionFiles {
    File input;
    engine::AtomicDestination destination;  // declared before `output`, which is closed first
    File output;                            // writes to the destination's file
    const char* input_name = "";
    const char* output_name = "";
};

// Opens the input for reading and refuses an output name that is the input file itself (the
// same device and inode, through any link). On failure prints "Cannot open input/output file"
// on standard error and returns false; the caller adds its usage.
bool open_conversion_input(const char* input_name, const char* output_name, ConversionFiles& files);
// Opens the output named by open_conversion_input, once the input's header has been checked. On
// failure prints "Cannot open output file" on standard error and returns false; the caller adds
// its usage.
bool create_conversion_output(ConversionFiles& files);

// Reads exactly bytes.size() bytes of the input; `what` names the part for the message that a
// short read prints ("the TARGAFILEHEADER", "line 12").
bool read_input(ConversionFiles& files, std::span<uint8_t> bytes, const char* what);
// Reads and drops `count` bytes of the input, so that an input that ends inside them is noticed.
bool skip_input(ConversionFiles& files, uint64_t count, const char* what);
// Reads line `line` of the input (the number goes into the message of a short read).
bool read_input_line(ConversionFiles& files, std::span<uint8_t> bytes, long line);

// Goes back to the start of the input for a second pass.
bool rewind_input(ConversionFiles& files);

// Writes all bytes at the output's current position; prints a message when that fails.
bool write_output(ConversionFiles& files, std::span<const uint8_t> bytes);
// Moves the output's position to `offset`; prints a message when that fails.
bool seek_output(ConversionFiles& files, uint64_t offset);
// Closes both files and puts the output in place; false (after a message) when the output could
// not be completed on disk, which then leaves the named output as it was.
bool close_conversion_files(ConversionFiles& files);

}  // namespace converters
