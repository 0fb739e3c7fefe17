// tervix-batch: makes one stereogram from the command line; see batch_run.h.
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "files/interruption_cleanup.h"

int main(int argc, char** argv) {
    // Past a file size limit a write must fail (and be reported), not end the program; an
    // interrupted run leaves no temporary file.
    files::clean_up_on_signals();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return batch::run_batch(args, stdout, stderr, isatty(STDERR_FILENO) != 0);
}
