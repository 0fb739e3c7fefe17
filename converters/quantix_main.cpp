#include <csignal>

#include "converters/quantix.h"

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // past a file size limit a write fails and is reported
    return converters::run_quantix(argc, argv);
}
