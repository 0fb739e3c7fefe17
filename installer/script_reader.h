// The install script (install.inf): finding it, reading it into a compact image, and the
// look-ups the installer makes on that image.
//
// The image holds the script's lines one after another, each ended by a NUL: comments, blank
// lines, carriage returns and blanks outside double quotes are gone; an empty string separates
// one section from the next, and NUL NUL Ctrl-Z ends the image. A line is named by a pointer to
// its first byte (a line position); nullptr stands for no line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace installer {

// [SECTION] Limits
inline constexpr size_t kReadPieceBytes = 1024;  // the file is read in pieces of this size
inline constexpr char kEndMark = 26;             // Ctrl-Z, the image's last byte
inline constexpr size_t kTextBufferSize = 128;   // the callers' usual output buffers

// [SECTION] The script image
struct ScriptImage {
    std::vector<char> bytes;  // ends with NUL NUL kEndMark
};
using LinePosition = const char*;

// Reduces a whole script text to its image (exposed for tests and the fuzz harness).
void compact_script(std::span<const char> file, ScriptImage* image);

// Finds "install.inf" (or `file_name`) as the existence search does: the current directory,
// the system directory, the installer's own directory, then the PATH directories. Returns the
// path found, or "" when there is none.
std::string locate_script(const char* file_name);

// Opens `path` (falling back to <installation dir>/system/<name>, <installation dir>/<name> and
// the PATH directories) and reads it whole. The first image loaded becomes the default script.
// nullptr when nothing could be opened or read.
const ScriptImage* load_script(const char* path, const char* installation_dir);
const ScriptImage* default_script();
void set_default_script(const ScriptImage* image);  // tests: a script of their own, or none

// [SECTION] Look-ups. `image` nullptr means the default script. Outputs are NUL-terminated and
// cut to the buffer's size; an empty output span is never written.
LinePosition find_section(const ScriptImage* image, const char* section);
LinePosition next_line(LinePosition line);
int line_count(LinePosition line);  // lines from this one to the end of its section
bool find_key(LinePosition section_start, const char* key, std::span<char> out);
bool find_section_key(const ScriptImage* image, const char* section, const char* key,
                      std::span<char> out);
// "needed.space.minspace": section "needed.space", key "minspace" of the default script.
bool find_dotted(const char* dotted_name, std::span<char> out);
// Field 0 is the key of a key line; fields 1, 2, ... the comma-separated items behind its "="
// or of a list line. `text` may be `out` itself. Field 0 of a line without "=" fails and leaves
// `out` untouched; a missing field fails with an empty output.
bool extract_field(const char* text, int field, std::span<char> out);
// Leading decimal digits as a 32-bit number that wraps; 0 without a leading digit.
int32_t decimal_value(const char* text);

}  // namespace installer
