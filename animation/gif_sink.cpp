#include "animation/gif_sink.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace animation {
namespace {

inline constexpr int kColorResolution = 8;
inline constexpr std::array<GifByteType, 3> kLoopForever = {1, 0, 0};  // sub-block 1, count 0

void show_gif_error(engine::Host& host, const GifSink& sink) {
    host.message_box(sink.output.path + ": Unable to write destination image line", kDestinationErrorCaption,
                     engine::MessageIcon::Stop);
}

// The colours a frame uses: its palette up to the highest index it holds, as many as a GIF
// colour table has (a power of two, at least 2).
std::vector<Rgb> table_colors(const FramePicture& picture) {
    const uint8_t highest = picture.pixels.empty() ? 0 : *std::max_element(picture.pixels.begin(), picture.pixels.end());
    std::size_t size = 2;
    while (size <= highest) size *= 2;
    std::vector<Rgb> colors(size, Rgb{0, 0, 0});
    std::copy_n(picture.palette.begin(), std::min(size, picture.palette.size()), colors.begin());
    return colors;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColorMap make_color_map(const std::vector<Rgb>& colors) {
    std::vector<GifColorType> entries(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) entries[i] = {colors[i][0], colors[i][1], colors[i][2]};
    return ColorMap(GifMakeMapObject(int(entries.size()), entries.data()));
}

// The screen, its colour table and the loop, before the first frame.
bool put_screen(GifSink& sink, const FramePicture& first) {
    sink.global_colors = table_colors(first);
    const ColorMap map = make_color_map(sink.global_colors);
    if (!map || EGifPutScreenDesc(sink.gif, first.width, first.height, kColorResolution, 0, map.get()) != GIF_OK)
        return false;
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    return EGifPutExtensionLeader(sink.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(sink.gif, 11, kLoopApplication) == GIF_OK &&
           EGifPutExtensionBlock(sink.gif, int(kLoopForever.size()), kLoopForever.data()) == GIF_OK &&
           EGifPutExtensionTrailer(sink.gif) == GIF_OK;
}

bool put_frame(GifSink& sink, FramePicture& picture) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = gif_frame_delay(sink.frames, sink.fps);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    if (EGifPutExtension(sink.gif, GRAPHICS_EXT_FUNC_CODE, int(extension.size()), extension.data()) != GIF_OK)
        return false;
    const std::vector<Rgb> colors = table_colors(picture);
    ColorMap local;
    if (colors != sink.global_colors && !(local = make_color_map(colors))) return false;
    return EGifPutImageDesc(sink.gif, 0, 0, picture.width, picture.height, false, local.get()) == GIF_OK &&
           EGifPutLine(sink.gif, picture.pixels.data(), picture.width * picture.height) == GIF_OK;
}

uint32_t rgb_at(const FramePicture& picture, std::size_t pixel) {
    const uint8_t* p = &picture.pixels[3 * pixel];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The picture's own colours when there are at most 256 of them.
bool exact_palette(FramePicture& picture) {
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    std::vector<uint32_t> colors;  // 0xRRGGBB, sorted
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t color = rgb_at(picture, i);
        const auto at = std::lower_bound(colors.begin(), colors.end(), color);
        if (at != colors.end() && *at == color) continue;
        if (colors.size() == kMaxPaletteColors) return false;
        colors.insert(at, color);
    }
    std::vector<uint8_t> indices(count);
    for (std::size_t i = 0; i < count; ++i)
        indices[i] = uint8_t(std::lower_bound(colors.begin(), colors.end(), rgb_at(picture, i)) - colors.begin());
    picture.palette.clear();
    for (const uint32_t color : colors)
        picture.palette.push_back({uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
    picture.pixels = std::move(indices);
    return true;
}

bool median_cut_palette(FramePicture& picture) {
    const std::size_t count = std::size_t(picture.width) * std::size_t(picture.height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = picture.pixels[3 * i];
        green[i] = picture.pixels[3 * i + 1];
        blue[i] = picture.pixels[3 * i + 2];
    }
    int size = kMaxPaletteColors;
    std::array<GifColorType, kMaxPaletteColors> colors{};
    if (GifQuantizeBuffer(unsigned(picture.width), unsigned(picture.height), &size, red.data(), green.data(),
                          blue.data(), indices.data(), colors.data()) != GIF_OK)
        return false;
    picture.palette.clear();
    for (int i = 0; i < size; ++i) picture.palette.push_back({colors[i].Red, colors[i].Green, colors[i].Blue});
    picture.pixels = std::move(indices);
    return true;
}

}  // namespace

int gif_frame_delay(int index, int fps) {
    const auto at = [fps](int frame) { return std::lround(frame * 100.0 / fps); };
    return int(at(index + 1) - at(index));
}

bool give_palette(FramePicture& picture) {
    if (!picture.palette.empty()) return true;
    return exact_palette(picture) || median_cut_palette(picture);
}

GifSink::~GifSink() {
    if (gif) EGifCloseFile(gif, nullptr);
}

bool GifSink::prepare(FrameSlot& slot) const {
    return decode_frame_picture(slot.file, slot.picture) && give_palette(slot.picture);
}

bool GifSink::take(engine::Host& host, FrameSlot& slot) {
    if ((frames == 0 && !put_screen(*this, slot.picture)) || !put_frame(*this, slot.picture)) {
        show_gif_error(host, *this);
        return false;
    }
    ++frames;
    return true;
}

bool open_gif(engine::Host& host, GifSink& sink, std::string_view path, int fps) {
    sink.fps = fps;
    if (!open_output(host, sink.output, path)) return false;
    // The library closes its own descriptor; the output keeps its own to commit.
    int error = 0;
    const int descriptor = ::dup(sink.output.destination.file().descriptor());
    sink.gif = descriptor >= 0 ? EGifOpenFileHandle(descriptor, &error) : nullptr;
    if (!sink.gif) {
        if (descriptor >= 0) ::close(descriptor);
        show_gif_error(host, sink);
        return false;
    }
    EGifSetGifVersion(sink.gif, true);
    return true;
}

bool finish_gif(engine::Host& host, GifSink& sink) {
    int error = 0;
    const bool closed = EGifCloseFile(sink.gif, &error) == GIF_OK;
    sink.gif = nullptr;
    if (!closed) {
        show_gif_error(host, sink);
        return false;
    }
    return commit_output(host, sink.output);
}

}  // namespace animation
