// tervix-batch run as a user runs it on files that must not be lost: one file under two names,
// a source that ends early, a file size limit and a full device while the destination is written,
// a read-only folder, and sequences whose frame fails. A failed run leaves every file as it was
// and nothing else behind.
#include "hostile_scenarios.h"

#include <gtest/gtest.h>

#include "image_test_support.h"

namespace batch {
namespace {

using engine_test::disc_targa;
using hostile::Bytes;
using hostile::file;
using hostile::link;
using hostile::Scenario;

// A 16-colour BMP (a destination without a Targa name is a BMP).
Bytes bar_bmp(int width, int height) {
    engine_test::BmpFixture bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.palette = engine_test::standard_16_palette();
    for (int y = 0; y < height; ++y)
        bmp.rows.push_back(std::vector<uint8_t>(std::size_t(width), y < height / 2 ? 15 : 0));
    return engine_test::make_bmp(bmp);
}

TEST(BatchProgram, HostileScenariosLoseNoFile) {
    const Bytes depth = disc_targa(60, 20), large = disc_targa(400, 100),
                old = Bytes{'o', 'l', 'd'};
    const Bytes cut = hostile::cut_short(depth, 100);  // the header is whole, the rows are not
    constexpr uint64_t kLimit = 8192;                  // about twenty lines of the large picture
    constexpr uint64_t kFramesInMemory = 32768;        // a frame fits, the GIF of ten does not
    const std::string same = "Source, Destination, and Background files must be different";
    const std::string unreadable = "Source File Error: Unable to read source image line";
    const std::string too_large = "Destination File Error: Unable to write destination image line";
    std::vector<hostile::Entry> frames;
    for (int k = 0; k < 5; ++k)
        frames.push_back(
            file("f" + std::to_string(k) + ".tga",
                 k == 3 ? hostile::cut_short(disc_targa(50, 12, k), 100) : disc_targa(50, 12, k)));
    const auto with_frames = [&](std::vector<hostile::Entry> more) {
        more.insert(more.begin(), frames.begin(), frames.end());
        return more;
    };
    std::vector<hostile::Entry> big_frames;
    for (int k = 0; k < 10; ++k)
        big_frames.push_back(file("g" + std::to_string(k) + ".tga", disc_targa(300, 100, k)));
    big_frames.push_back(file("a.gif", old));

    const std::vector<Scenario> table = {
        {"the source named as ./x", {file("same.tga", depth)}, {"same.tga", "./same.tga"}, 2, same},
        {"the destination a link to the source",
         {file("same.tga", depth), link("link.tga", "same.tga")},
         {"same.tga", "link.tga"},
         2,
         same},
        {"the background named as the destination",
         {file("d.tga", depth), file("bg.tga", depth)},
         {"--style", "dual", "--background", "bg.tga", "d.tga", "./bg.tga"},
         2,
         same},
        {"a destination link is written through and stays a link",
         {file("d.tga", depth), file("real.tga", old), link("out.tga", "real.tga")},
         {"d.tga", "out.tga"},
         0,
         "",
         {},
         {"real.tga"}},
        {"a truncated source over an existing destination",
         {file("d.tga", cut), file("out.tga", old)},
         {"d.tga", "out.tga"},
         1,
         unreadable},
        {"a truncated source over none", {file("d.tga", cut)}, {"d.tga", "out.tga"}, 1, unreadable},
        {"a file size limit over an existing destination",
         {file("d.tga", large), file("out.tga", old)},
         {"d.tga", "out.tga"},
         1,
         too_large + "\nError Message: Error in writing Destination Line\n"
                     "tervix-batch: out.tga: File too large\n",
         {},
         {},
         kLimit},
        {"a file size limit over none",
         {file("d.tga", large)},
         {"d.tga", "out.tga"},
         1,
         "tervix-batch: out.tga: File too large",
         {},
         {},
         kLimit},
        {"a full device",
         {file("d.bmp", bar_bmp(64, 8))},
         {"d.bmp", "/dev/full"},
         1,
         "tervix-batch: /dev/full: No space left on device"},
        {"a read-only folder with the destination in it",
         {file("d.tga", depth), file("out.tga", old)},
         {"d.tga", "out.tga"},
         1,
         "tervix-batch: out.tga: Permission denied",
         {},
         {},
         0,
         true},
        {"a read-only folder without it",
         {file("d.tga", depth)},
         {"d.tga", "out.tga"},
         1,
         "tervix-batch: out.tga: Permission denied",
         {},
         {},
         0,
         true},
        // The frames before the failing one are made; the failing one replaces nothing.
        {"numbered frames, one truncated",
         with_frames({file("o3.tga", old)}),
         {"f%d.tga", "o%d.tga"},
         1,
         "f3.tga: Unable to read source image line",
         {"o0.tga", "o1.tga", "o2.tga"}},
        {"a GIF of frames, one truncated",
         with_frames({file("a.gif", old)}),
         {"f%d.tga", "a.gif"},
         1,
         "f3.tga: Unable to read source image line"},
        {"a GIF under a file size limit",
         big_frames,
         {"g%d.tga", "a.gif"},
         1,
         "a.gif: Unable to write destination image line",
         {},
         {},
         kFramesInMemory},
    };
    hostile::run_table(hostile::executable(TERVIX_BATCH_PROGRAM, "tervix-batch"), table);
}

}  // namespace
}  // namespace batch
