// The real tervix under Xvfb with the SDL backend: files chosen and a stereogram generated
// through key presses, and the main window compared with a reviewed screenshot.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "depth_fixture.h"

namespace frontend::testing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kReference = FRONTEND_TEST_DIR "/main_window_reference.png";

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAABBGGRR as libpng's RGBA bytes
};

bool read_png(const fs::path& path, Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    image->width = int(png.width);
    image->height = int(png.height);
    image->pixels.resize(size_t(png.width) * png.height);
    if (png_image_finish_read(&png, nullptr, image->pixels.data(), 0, nullptr)) return true;
    png_image_free(&png);
    return false;
}

bool write_png(const fs::path& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

// "X=274\nY=83\n..." as written by xdotool getwindowgeometry --shell.
std::map<std::string, int> read_geometry(const fs::path& path) {
    std::map<std::string, int> values;
    std::istringstream lines(read_file(path));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return values;
}

uint32_t big_endian_32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t(bytes[offset + i]);
    return v;
}

// Cuts a rectangle out of the X server's screen dump (XWD, 32 bits per pixel, 24-bit colour).
bool crop_screen_dump(const fs::path& path, int x, int y, int width, int height, Image* image) {
    const std::string dump = read_file(path);
    if (dump.size() < 100) return false;
    const uint32_t header_size = big_endian_32(dump, 0);
    const uint32_t screen_width = big_endian_32(dump, 16), screen_height = big_endian_32(dump, 20);
    const uint32_t little_endian = big_endian_32(dump, 28) == 0;
    const uint32_t bits_per_pixel = big_endian_32(dump, 44);
    const uint32_t bytes_per_line = big_endian_32(dump, 48);
    const uint32_t colours = big_endian_32(dump, 76);
    const size_t pixels_at = size_t(header_size) + size_t(colours) * 12;
    if (bits_per_pixel != 32 || x < 0 || y < 0 || uint32_t(x + width) > screen_width ||
        uint32_t(y + height) > screen_height ||
        dump.size() < pixels_at + size_t(bytes_per_line) * screen_height)
        return false;
    image->width = width;
    image->height = height;
    image->pixels.assign(size_t(width) * size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const size_t at = pixels_at + size_t(y + row) * bytes_per_line + size_t(x + col) * 4;
            const uint32_t v = little_endian ? uint32_t(uint8_t(dump[at])) |
                                                   uint32_t(uint8_t(dump[at + 1])) << 8 |
                                                   uint32_t(uint8_t(dump[at + 2])) << 16
                                             : big_endian_32(dump, at) & 0xFFFFFF;
            // 0x00RRGGBB -> RGBA bytes
            image->pixels[size_t(row) * size_t(width) + size_t(col)] =
                0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        }
    }
    return true;
}

// The share of equal pixels in two pictures of one size; 0 for pictures of different sizes.
double share_alike(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) same += a.pixels[i] == b.pixels[i];
    return double(same) / double(a.pixels.size());
}

// Looks twenty times a second until `condition` holds; false when it still does not after
// `limit`.
template <typename Condition>
bool became_true(Condition condition, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

TEST(ProgramStart, WithoutADisplaySaysSoAndEndsWithStatusOne) {
    const fs::path log =
        fs::temp_directory_path() / ("tervix_nodisplay_" + std::to_string(getpid()));
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + TERVIX_PROGRAM +
        " >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(read_file(log).find("tervix: cannot open a display"), std::string::npos)
        << read_file(log);
    std::error_code ignored;
    fs::remove(log, ignored);
}

TEST(ProgramStart, HeadlessWritesTheWindowAsAPicture) {
    const fs::path shot =
        fs::temp_directory_path() / ("tervix_headless_" + std::to_string(getpid()) + ".png");
    const std::string command =
        std::string(TERVIX_PROGRAM) + " --backend headless --screenshot " + shot.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    Image image;
    ASSERT_TRUE(read_png(shot, &image));
    EXPECT_EQ(image.width, 475);
    EXPECT_EQ(image.height, 435);
    std::error_code ignored;
    fs::remove(shot, ignored);
}

TEST(EndToEnd, GeneratesThroughKeyPressesUnderXvfb) {
    if (!on_path("xvfb-run") || !on_path("Xvfb") || !on_path("xdotool") || !on_path("xwininfo"))
        GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    const fs::path work = fs::temp_directory_path() / ("tervix_e2e_" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    write_depth_targa(work / "depth.tga", 96, 32);
    Image reference;
    const bool updating = std::getenv("TERVIX_UPDATE_REFERENCE") != nullptr;
    ASSERT_TRUE(updating || read_png(kReference, &reference));

    // Built with ASan, the program on a real display would end with status 1 over a few bytes
    // that the X11 libraries SDL loads and unloads at run time keep at exit: the leak check is
    // left to the headless tests, while memory errors are still caught here.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
        "1024x768x24 -nocursor -fbdir " +
        work.string() + "' bash " + FRONTEND_TEST_DIR + "/end_to_end.sh " + TERVIX_PROGRAM + " " +
        work.string() + " >" + (work / "xvfb.log").string() + " 2>&1";
    FILE* script = ::popen(command.c_str(), "r");
    ASSERT_NE(script, nullptr);
    // Once the stereogram is written, the screen is looked at until the window shows what the
    // reviewed screenshot shows; a window that never does is kept as it was after half a minute.
    Image shot;
    if (became_true([&] { return fs::exists(work / "screen ready"); }, std::chrono::seconds(90))) {
        std::map<std::string, int> geometry = read_geometry(work / "geometry");
        auto take_shot = [&] {
            return crop_screen_dump(work / "Xvfb_screen0", geometry["X"], geometry["Y"],
                                    geometry["WIDTH"], geometry["HEIGHT"], &shot) &&
                   (updating || share_alike(shot, reference) >= 0.99);
        };
        became_true(take_shot, std::chrono::seconds(30));
        std::ofstream(work / "screen taken").put('\n');
    }
    ::pclose(script);

    EXPECT_EQ(read_file(work / "steps"), "");
    EXPECT_EQ(read_file(work / "status"), "exit 0\n") << read_file(work / "tervix.log");
    ASSERT_TRUE(fs::exists(work / "out.tga")) << read_file(work / "xvfb.log");
    EXPECT_GT(fs::file_size(work / "out.tga"), 18u + 96u * 32u);

    ASSERT_TRUE(write_png(work / "window.png", shot));
    if (updating) {
        fs::copy_file(work / "window.png", kReference, fs::copy_options::overwrite_existing,
                      ignored);
        ASSERT_TRUE(read_png(kReference, &reference));
    }
    ASSERT_EQ(shot.width, reference.width);
    ASSERT_EQ(shot.height, reference.height);
    EXPECT_GE(share_alike(shot, reference), 0.99)
        << "the screenshot is kept in " << work / "window.png";
    if (!HasFailure()) fs::remove_all(work, ignored);
}

}  // namespace frontend::testing
