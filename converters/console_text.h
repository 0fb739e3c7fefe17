// What all three converters print on standard output around a conversion, and the start that
// they share: the banner, the argument count, the usage text with the name the program was
// started by.
#pragma once

#include "converters/converter_files.h"

namespace converters {

struct ConverterProgram {
    const char* title;         // the banner line
    const char* usage_format;  // the usage text; its one %s is the program name
    const char* default_name;  // when the system passes no program name
    int min_arguments;
    int max_arguments;
};

// The outcome of a header check: refused ones have printed their message; some messages are
// followed by the usage text.
enum class HeaderCheck { Accepted, Refused, RefusedWithUsage };

void print_usage(const ConverterProgram& program, int argc, char** argv);

// Prints the banner; false (after the usage) when the argument count is wrong.
bool start_program(const ConverterProgram& program, int argc, char** argv);

// Opens the input the first argument names, and then, once its header has been checked, the
// output the second names; false after the message and the usage.
bool open_program_input(const ConverterProgram& program, int argc, char** argv,
                        ConversionFiles& files);
bool create_program_output(const ConverterProgram& program, int argc, char** argv,
                           ConversionFiles& files);

// "<verb> Line <n>   \r": the carriage return keeps the progress on one screen line.
void print_line_progress(const char* verb, long line);
// Blanks out the progress line and ends it.
void print_progress_done();

void print_converting(const char* input_name, const char* output_name);
void print_finished();

}  // namespace converters
