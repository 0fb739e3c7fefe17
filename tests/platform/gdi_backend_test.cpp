// The headless backend (windows as in-memory screens, queued input) and the PNG writer.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "backend/backend.h"
#include "saved_environment.h"

namespace win::backend {
namespace {

// Uses EXPECT, so a failed creation or start is reported and the pointer is still returned.
std::unique_ptr<Backend> headless_backend() {
    std::unique_ptr<Backend> b(create_backend("headless"));
    EXPECT_TRUE(b && b->start());
    return b;
}

TEST(GdiBackend, NamesChooseBackends) {
    EXPECT_EQ(create_backend("nonsense"), nullptr);
    std::unique_ptr<Backend> sdl(create_backend("sdl"));
    // Creating an SDL backend without starting it needs no display.
    EXPECT_NE(sdl, nullptr);  // not started: no display needed
}

TEST(GdiBackend, SdlWithoutADisplayFailsWithoutAWord) {
    constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                      "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
    // Created before the variables are unset, with the same five names as kNames.
    SavedEnvironment saved({kNames[0], kNames[1], kNames[2], kNames[3], kNames[4]});
    for (const char* name : kNames) ::unsetenv(name);
    std::unique_ptr<Backend> sdl(create_backend("sdl"));
    ::testing::internal::CaptureStderr();
    bool started = sdl->start();
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_EQ(said, "") << "the program's own message is the only one the user sees";
}

TEST(GdiBackend, HeadlessEventsComeInOrderAndNeverHang) {
    auto b = headless_backend();
    Event e;
    // An empty queue returns false at once for a timeout of 0 or 5.
    EXPECT_FALSE(b->next_event(&e, 0));
    EXPECT_FALSE(b->next_event(&e, 5));
    Event key;
    key.kind = EventKind::KeyDown;
    key.key = VK_TAB;
    key.shift = true;
    Event text;
    text.kind = EventKind::Text;
    std::strcpy(text.text, "a");
    headless::push_event(key);
    headless::push_event(text);
    // A timeout of -1 waits. Events come back in the order they were pushed.
    ASSERT_TRUE(b->next_event(&e, -1));
    EXPECT_EQ(e.kind, EventKind::KeyDown);
    EXPECT_EQ(e.key, VK_TAB);
    EXPECT_TRUE(e.shift);
    ASSERT_TRUE(b->next_event(&e, 0));
    EXPECT_STREQ(e.text, "a");
    b->wake();  // a waiting loop returns without an event
    // wake() makes a waiting call return false with no event, and nothing is left queued.
    EXPECT_FALSE(b->next_event(&e, -1));
    EXPECT_FALSE(b->next_event(&e, 0));
}

TEST(GdiBackend, HeadlessScreensShowWhatWasPresented) {
    auto b = headless_backend();
    headless::set_screen_size(800, 600);
    int w = 0, h = 0;
    b->screen_size(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The size set last applies to the rest of the test.
    headless::set_screen_size(1024, 768);

    NativeId id = b->create_window("Test", 30, 40, 8, 4);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(b->window_origin(id).x, 30);
    gdi::Surface surface;
    surface.resize(8, 4, 0x123456);
    b->present(id, surface, RECT{0, 0, 8, 4});
    surface.pixels[0] = 0xFF0000;
    surface.pixels[7] = 0x00FF00;
    // The first present copied all of the surface. This one copies only (0, 0), so pixel 7 keeps
    // 0x123456.
    b->present(id, surface, RECT{0, 0, 1, 1});  // only the top-left pixel reaches the screen
    const gdi::Surface* screen = headless::screen_of(id);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->at(0, 0), 0xFF0000u);
    EXPECT_EQ(screen->at(7, 0), 0x123456u);
    b->minimize(id);
    EXPECT_TRUE(b->is_minimized(id));
    b->restore(id);
    EXPECT_FALSE(b->is_minimized(id));
    b->destroy_window(id);
    // Destroying the window removes its screen.
    EXPECT_EQ(headless::screen_of(id), nullptr);
}

// Reads a PNG back as 0x00RRGGBB pixels.
bool read_png(const std::string& path, gdi::Surface* out) {
    // libpng's simplified API needs the struct zeroed and its version set before reading begins.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asks for three bytes per pixel, R, G, B.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 reads packed rows.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out->resize(int(image.width), int(image.height));
    for (size_t i = 0; i < out->pixels.size(); ++i)
        out->pixels[i] =
            uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

TEST(GdiBackend, PngRoundTrip) {
    gdi::Surface surface;
    surface.resize(5, 3);
    // The largest value is 14 * 0x0A0B0C = 0x8C9AA8. It fits in 24 bits, so RGB keeps every pixel
    // exact.
    for (size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = uint32_t(i * 0x0A0B0C);
    // The process id keeps concurrent runs from writing the same file.
    std::string path = ::testing::TempDir() + "gdi_round_trip_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(write_png(surface, path));
    gdi::Surface back;
    ASSERT_TRUE(read_png(path, &back));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, surface.pixels);
    std::remove(path.c_str());

    // An empty surface and an unwritable path both fail.
    EXPECT_FALSE(write_png(gdi::Surface{}, path));                  // nothing to write
    EXPECT_FALSE(write_png(surface, "/nonexistent-dir/shot.png"));  // cannot create
}

}  // namespace
}  // namespace win::backend
