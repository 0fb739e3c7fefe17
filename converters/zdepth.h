// zdepth: turns a depth-encoded 16- or 24-bit true-colour Targa image into an 8-bit greyscale
// Targa image that tervix takes as a depth source. Two passes over the input: the first finds
// the smallest and the largest depth, the second scales every pixel between them.
#pragma once

namespace converters {

// The whole program; returns the exit status.
int run_zdepth(int argc, char** argv);

}  // namespace converters
