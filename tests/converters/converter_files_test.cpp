// What the three programs share: refusing to overwrite their input, and noticing a full disk.
#include <string>

#include "test_support.h"

namespace converters_test {
namespace {

class AnyConverter : public ScratchTest {
protected:
    struct Program {
        const char* path;
        const char* input;
        Bytes image;
    };
    std::vector<Program> programs() const {
        engine::TARGAFILEHEADER depth = targa_header(engine::kTargaTrueColor, 2, 1, 16);
        const Bytes depth_pixels = {0x00, 0x80, 0x00, 0x81};
        engine::BITMAPFILEHEADER file_header;
        file_header.bfOffBits = 54 + 64;
        engine::BITMAPINFOHEADER info;
        info.biWidth = 2;
        info.biHeight = 1;
        info.biBitCount = 4;
        const Bytes row = {0x0F, 0, 0, 0};
        return {{ZDEPTH_PROGRAM, "in.tga", targa_file(depth, {}, {}, depth_pixels)},
                {QUANTIX_PROGRAM, "in.tga",
                 targa_file(targa_header(engine::kTargaGreyscale, 1, 1, 8), {}, {}, Bytes{9})},
                {PIXPORT_PROGRAM, "in.bmp", bmp_file(file_header, info, kDepthPalette, row)}};
    }
};

TEST_F(AnyConverter, RefusesToWriteOverItsInput) {
    for (const Program& program : programs()) {
        write_file(path(program.input), program.image);
        const std::string input = path(program.input).string();
        // The same file by another name.
        const std::string alias = (dir_ / "." / program.input).string();
        const RunResult result = run(program.path, "converter", {input, alias});
        EXPECT_EQ(result.exit_status, 1) << program.path;
        EXPECT_EQ(result.err, "\nCannot open output file '" + alias + "' (it is the input file)\n");
        EXPECT_EQ(read_file(input), program.image) << program.path;
    }
}

TEST_F(AnyConverter, FailedWritesAreErrors) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const Program& program : programs()) {
        write_file(path(program.input), program.image);
        const RunResult result = run(program.path, "converter", {path(program.input), "/dev/full"});
        EXPECT_EQ(result.exit_status, 1) << program.path;
        EXPECT_NE(result.out.find("\nERROR: Cannot write output file '/dev/full'!\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(result.out.find("Finished!"), std::string::npos);
    }
}

}  // namespace
}  // namespace converters_test
