#include "converters/console_text.h"

#include <cstdio>

namespace converters {

const char* started_name(int argc, char** argv, const char* fallback) {
    return argc > 0 && argv[0] != nullptr ? argv[0] : fallback;
}

void print_banner(const char* title) { std::printf("\n%s\n", title); }

void print_line_progress(const char* verb, long line) {
    std::printf("%s Line %ld   \r", verb, line);
    std::fflush(stdout);  // the carriage return ends no line, so nothing else would show it
}

void print_progress_done() { std::printf("                        \n"); }

void print_converting(const char* input_name, const char* output_name) {
    std::printf("\nConverting %s to %s...\n", input_name, output_name);
}

void print_finished() { std::printf("\nFinished!\n"); }

}  // namespace converters
