// tervix-reveal's speed on the widest picture: a stereogram of text 8191 pixels wide, made in
// memory by the line generator, revealed with every processor.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "depthmap/depth_file.h"
#include "depthmap/text_depth.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/shift_table.h"
#include "reveal/reveal_depth.h"

namespace bench {
namespace {

// Makes a Black & White stereogram of `depth` with default engine settings except the pattern
// width, one row at a time through generate_line. The generator is seeded with kStartSeed on each
// call, so equal arguments give the same picture.
reveal::GreyPicture make_stereogram(const depthmap::DepthImage& depth, int16_t pattern_width) {
    engine::Settings settings;
    settings.pattern_width = pattern_width;
    const engine::ShiftTable shifts = engine::build_shift_table(settings);
    const engine::LineParams params =
        engine::make_line_params(settings, shifts, depth.width, depth.height);
    engine::LineWorkspace workspace;
    engine::prepare_line_workspace(workspace, depth.width, pattern_width);
    engine::RandomGenerator random;
    engine::seed_random(random, engine::kStartSeed);
    // `overlay` is wider than the depth row: its first pattern_width / 2 entries repeat the row's
    // leftmost depth, and depth x is stored at pattern_width / 2 + x. With pattern width 60,
    // entries 0..29 copy x = 0, and x = 0 lands at 30.
    std::vector<int16_t> overlay(std::size_t(depth.width + pattern_width)),
        line(std::size_t(depth.width));
    std::vector<int32_t> dots(std::size_t(depth.width));
    reveal::GreyPicture picture;
    picture.reset(depth.width, depth.height);
    for (int y = 0; y < depth.height; ++y) {
        for (int i = 0; i < pattern_width / 2; ++i)
            overlay[std::size_t(i)] = depthmap::depth_to_8_bits(depth.at(0, y));
        for (int x = 0; x < depth.width; ++x)
            overlay[std::size_t(pattern_width / 2 + x)] = depthmap::depth_to_8_bits(depth.at(x, y));
        engine::generate_line(params, overlay, y, random, workspace, dots, line);
        for (int x = 0; x < depth.width; ++x)
            picture.row(y)[x] = uint8_t(line[std::size_t(x)] * 255);
    }
    return picture;
}

}  // namespace

void run_reveal_bench() {
    // The widest picture the bench uses, as the file's heading says.
    constexpr int kWidth = 8191, kHeight = 4096;
    depthmap::DepthImage depth;
    std::string error;
    if (!depthmap::render_text_depth({.text = "TERVIX", .width = kWidth, .height = kHeight}, depth,
                                     error)) {
        std::printf("tervix-reveal: %s\n", error.c_str());
        return;
    }
    std::printf("tervix-reveal on a %d x %d Black & White stereogram of text:\n", kWidth, kHeight);
    // Each stereogram is made once, untimed, and then revealed twice.
    for (const int16_t pattern_width : {60, 240}) {
        const reveal::GreyPicture stereogram = make_stereogram(depth, pattern_width);
        // A pattern width of 0 is passed when none is given, and that run is labelled "found" in
        // the output.
        for (const bool given : {false, true}) {
            reveal::DepthMap revealed;
            reveal::RevealResult result;
            // The clock spans only reveal_depth, not the stereogram's making.
            const auto start = std::chrono::steady_clock::now();
            const bool ok = reveal::reveal_depth(
                stereogram, {.pattern_width = given ? pattern_width : 0}, revealed, result, error);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // A failed reveal is still timed and printed, marked "(failed)"; its error text is not
            // shown.
            std::printf("  pattern width %3d (%s): %.2f s%s\n", pattern_width,
                        given ? "given" : "found", seconds, ok ? "" : " (failed)");
        }
    }
}

}  // namespace bench
