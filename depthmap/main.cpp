// tervix-depth: depth maps from text and 3-D models; see depth_run.h.
#include <cstdio>
#include <string_view>
#include <vector>

#include "depthmap/depth_run.h"
#include "files/interruption_cleanup.h"

int main(int argc, char** argv) {
    files::clean_up_on_signals();  // no temporary file left by an interrupted run
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return depthmap::run_depth(args, stdout, stderr);
}
