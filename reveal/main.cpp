// tervix-reveal: shows the depth hidden in a stereogram; see reveal_run.h.
#include <cstdio>
#include <string_view>
#include <vector>

#include "files/interruption_cleanup.h"
#include "reveal/reveal_run.h"

int main(int argc, char** argv) {
    files::clean_up_on_signals();  // no temporary file left by an interrupted run
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return reveal::run_reveal(args, stdout, stderr);
}
