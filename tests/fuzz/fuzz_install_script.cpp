// The install script reader: the image of any bytes, then every look-up the installer makes,
// with small output buffers and the output given as its own input. The first bytes name one
// more section to look up.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "installer/script_reader.h"

namespace {

// Traps unless a NUL terminator lies inside the buffer, which catches any extraction that fills
// the buffer without ending the string.
void CheckTerminated(std::span<const char> out) {
    if (std::memchr(out.data(), '\0', out.size()) == nullptr) __builtin_trap();
}

void WalkSection(const installer::ScriptImage& image, const char* name) {
    // The count from line_count must match the number of lines next_line walks. Trapping as soon
    // as the walk passes the count also stops a walk that never ends.
    const int count = installer::line_count(installer::find_section(&image, name));
    int walked = 0;
    for (installer::LinePosition line = installer::find_section(&image, name); line != nullptr;
         line = installer::next_line(line)) {
        if (++walked > count) __builtin_trap();
        // Fields from -1 to 5 are asked for, which includes out-of-range ones. Each goes once into
        // an 8-byte buffer and once into a full buffer that is also the input, so output and input
        // overlap.
        for (int field = -1; field < 6; ++field) {
            std::array<char, 8> small{};
            installer::extract_field(line, field, small);
            CheckTerminated(small);
            std::array<char, installer::kTextBufferSize> same{};
            // One byte short of the size, so the zeroed array stays terminated.
            std::strncpy(same.data(), line, same.size() - 1);
            installer::extract_field(same.data(), field, same);
            CheckTerminated(same);
        }
        std::array<char, 8> value{};
        installer::find_key(line, "1", value);
        CheckTerminated(value);
        installer::decimal_value(line);
    }
    if (walked != count) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> text(reinterpret_cast<const char*>(data), size);
    installer::ScriptImage image;
    installer::compact_script(text, &image);
    const auto& bytes = image.bytes;
    // A compacted image must end with two NULs and then the end mark. It must also be no longer
    // than twice the input plus 3.
    if (bytes.size() < 3 || bytes[bytes.size() - 1] != installer::kEndMark ||
        bytes[bytes.size() - 2] != '\0' || bytes[bytes.size() - 3] != '\0' ||
        bytes.size() > size + 3 + size)
        __builtin_trap();
    // Up to 16 bytes of the input, used as a section name. An embedded NUL cuts the name short
    // through c_str.
    const std::string own_name(text.data(), std::min<size_t>(size, 16));
    for (const char* name :
         {"disks", "data", "app.copy.sections", "progman.groups", own_name.c_str()})
        WalkSection(image, name);
    installer::set_default_script(&image);
    std::array<char, 16> out{};
    installer::find_dotted("needed.space.minspace", out);
    CheckTerminated(out);
    // The default is cleared because it points at the local image, which ends with this call.
    installer::set_default_script(nullptr);
    return 0;
}
