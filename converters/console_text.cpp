/*
 * Prints the converters' console text and runs their shared start: the banner and the argument
 * count, then opening the input and creating the output, each failure followed by the usage text.
 * Progress lines overwrite one another with a carriage return until print_progress_done blanks out
 * the line and ends it.
 */
#include "converters/console_text.h"

#include <unistd.h>

#include <cstdio>

namespace converters {

void print_usage(const ConverterProgram& program, int argc, char** argv) {
    // The system may pass no name or a null one; the program's default name is printed then.
    const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : program.default_name;
    std::printf(program.usage_format, name);
}

bool start_program(const ConverterProgram& program, int argc, char** argv) {
    std::printf("\n%s\n", program.title);
    // The count leaves out the program name: with min 2 and max 3, argc 3 or 4 is accepted.
    const int arguments = argc - 1;
    if (arguments >= program.min_arguments && arguments <= program.max_arguments) return true;
    print_usage(program, argc, argv);
    return false;
}

bool open_program_input(const ConverterProgram& program, int argc, char** argv,
                        ConversionFiles& files) {
    // argv[1] and argv[2] are read unchecked, so start_program must have accepted at least two
    // arguments.
    if (open_conversion_input(argv[1], argv[2], files)) return true;
    print_usage(program, argc, argv);
    return false;
}

bool create_program_output(const ConverterProgram& program, int argc, char** argv,
                           ConversionFiles& files) {
    if (create_conversion_output(files)) return true;
    print_usage(program, argc, argv);
    return false;
}

void print_line_progress(const char* verb, long line) {
    // On a terminal the carriage return ends no line, so nothing else would show the count.
    static const bool on_terminal = isatty(fileno(stdout)) != 0;
    std::printf("%s Line %ld   \r", verb, line);
    if (on_terminal) std::fflush(stdout);
}

void print_progress_done() { std::printf("                        \n"); }

void print_converting(const char* input_name, const char* output_name) {
    std::printf("\nConverting %s to %s...\n", input_name, output_name);
}

void print_finished() { std::printf("\nFinished!\n"); }

}  // namespace converters
