#include <csignal>

#include "converters/pixport.h"

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // past a file size limit a write fails and is reported
    return converters::run_pixport(argc, argv);
}
