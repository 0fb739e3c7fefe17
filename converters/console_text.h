// The texts that all three converters print on standard output around a conversion.
#pragma once

namespace converters {

// The name the program was started by (its first command-line word), for the usage text.
const char* started_name(int argc, char** argv, const char* fallback);

// "\n", the program's title, "\n": printed first in every run.
void print_banner(const char* title);

// "<verb> Line <n>   \r": the carriage return keeps the progress on one screen line.
void print_line_progress(const char* verb, long line);
// Blanks out the progress line and ends it.
void print_progress_done();

void print_converting(const char* input_name, const char* output_name);
void print_finished();

}  // namespace converters
