#include "converters/quantix.h"
#include "files/interruption_cleanup.h"

int main(int argc, char** argv) {
    // Past a file size limit a write fails and is reported; an interrupted run leaves no
    // temporary file.
    files::clean_up_on_signals();
    return converters::run_quantix(argc, argv);
}
