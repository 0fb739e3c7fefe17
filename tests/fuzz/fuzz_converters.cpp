// A converter's input path: the program's entry point on a fuzzed input file, as a user runs
// it. CONVERTER names the entry point (run_zdepth, run_quantix, run_pixport); quantix's first
// byte picks its 16- or 256-colour output, the others take the whole input as the file.
#include <cstdint>
#include <span>
#include <string>

#include "converters/pixport.h"
#include "converters/quantix.h"
#include "converters/zdepth.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DescriptorCheck descriptors;
    std::span<const uint8_t> input(data, size);
    std::string colors = "256";
    if (CONVERTER == converters::run_quantix) {
        if (input.empty()) return 0;
        colors = (input[0] & 1) ? "16" : "256";
        input = input.subspan(1);
    }
    std::string program = "converter";
    std::string in = fuzz::write_scratch_file("input.img", input);
    std::string out = fuzz::scratch_path("output.img");
    char* argv[] = {program.data(), in.data(), out.data(), colors.data(), nullptr};
    const int argc = CONVERTER == converters::run_quantix ? 4 : 3;
    const int status = CONVERTER(argc, argv);
    if (status != 0 && status != 1) __builtin_trap();
    return 0;
}
