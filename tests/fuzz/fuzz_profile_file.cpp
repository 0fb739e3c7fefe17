// The settings-file reader: values looked up in a fuzzed profile file with buffers of every
// size, then one key written back into it (the writer reads and keeps every other line).
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kernel/kernel.h"

namespace {

struct Lookup {
    const char* section;
    const char* key;
};
constexpr Lookup kLookups[] = {
    {"files", "viewer"}, {"tervix", "style"}, {"Settings", "pattern width"}, {"", ""},
    {" [x] ", "="},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DescriptorCheck descriptors;
    const std::string path = fuzz::write_scratch_file("tervix.ini", std::span(data, size));
    const int buffer_size = size == 0 ? 1 : 1 + data[0] % 64;
    for (const Lookup& lookup : kLookups) {
        // Exactly the size asked for on the heap, so a write past it is seen.
        std::vector<char> buffer(static_cast<size_t>(buffer_size));
        const int length = win::GetPrivateProfileString(lookup.section, lookup.key, "default",
                                                        buffer.data(), buffer_size, path.c_str());
        if (length < 0 || length >= buffer_size || std::strlen(buffer.data()) != size_t(length))
            __builtin_trap();
        std::vector<char> large(win::MAX_PATH_LEN + 1);
        win::GetPrivateProfileString(lookup.section, lookup.key, "", large.data(),
                                     int(large.size()), path.c_str());
    }
    win::WritePrivateProfileString("files", "viewer", "viewer value", path.c_str());
    std::vector<char> check(win::MAX_PATH_LEN + 1);
    win::GetPrivateProfileString("files", "viewer", "", check.data(), int(check.size()),
                                 path.c_str());
    return 0;
}
