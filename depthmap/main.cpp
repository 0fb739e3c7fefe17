// tervix-depth: depth maps from text and 3-D models; see depth_run.h.
#include <cstdio>
#include <string_view>
#include <vector>

#include "depthmap/depth_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return depthmap::run_depth(args, stdout, stderr);
}
