// The real tervix under Xvfb with the SDL backend: files chosen and a stereogram generated
// through key presses, and the main window compared with a reviewed screenshot.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "depth_fixture.h"

namespace frontend::testing {

namespace {

namespace fs = std::filesystem;

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // RGBA
};

bool read_png(const fs::path& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = int(png.width);
    image->height = int(png.height);
    image->pixels.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

constexpr const char* kReference = FRONTEND_TEST_DIR "/main_window_reference.png";

}  // namespace

TEST(EndToEnd, GeneratesThroughKeyPressesUnderXvfb) {
    if (!on_path("xvfb-run") || !on_path("Xvfb") || !on_path("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const fs::path work = fs::temp_directory_path() / ("tervix_e2e_" + std::to_string(getpid()));
    fs::create_directories(work);
    write_depth_targa(work / "depth.tga", 96, 32);

    const std::string command = std::string("xvfb-run -a -s '-screen 0 1024x768x24' bash ") +
                                FRONTEND_TEST_DIR + "/end_to_end.sh " + TERVIX_PROGRAM + " " +
                                work.string() + " >" + (work / "xvfb.log").string() + " 2>&1";
    std::system(command.c_str());

    EXPECT_EQ(read_file(work / "steps"), "");
    EXPECT_EQ(read_file(work / "status"), "exit 0\n") << read_file(work / "tervix.log");
    ASSERT_TRUE(fs::exists(work / "out.tga")) << read_file(work / "xvfb.log");
    EXPECT_GT(fs::file_size(work / "out.tga"), 18u + 96u * 32u);

    if (!fs::exists(work / "window.png")) {
        fs::remove_all(work);
        GTEST_SKIP() << "no screenshot tool (ImageMagick's import) to compare the window";
    }
    if (std::getenv("TERVIX_UPDATE_REFERENCE"))
        fs::copy_file(work / "window.png", kReference, fs::copy_options::overwrite_existing);
    Image shot, reference;
    ASSERT_TRUE(read_png(work / "window.png", &shot));
    ASSERT_TRUE(read_png(kReference, &reference));
    ASSERT_EQ(shot.width, reference.width);
    ASSERT_EQ(shot.height, reference.height);
    size_t same = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) same += shot.pixels[i] == reference.pixels[i];
    EXPECT_GE(double(same), 0.99 * double(shot.pixels.size()))
        << "screenshot kept in " << work / "window.png";
    if (!HasFailure()) fs::remove_all(work);
}

}  // namespace frontend::testing
