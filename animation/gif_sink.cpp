/*
 * Turns frames into an animated GIF through giflib. Before a frame is taken, prepare reduces its
 * picture to palette indices into at most 256 colours: its own colours exactly when it has that
 * few, else a median cut. take then writes the frame. The first take also writes the screen
 * descriptor, whose global table holds that first frame's colours, and the loop extension. Later
 * frames carry a local table only when their padded colours differ from it. The frames counter
 * marks that first call and sets each frame's delay, and finish_gif closes the library's handle
 * before the output is committed.
 */
#include "animation/gif_sink.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>

#include "animation/median_cut.h"

namespace animation {
namespace {

// Bits per primary colour declared in the screen descriptor.
inline constexpr int kColorResolution = 8;
inline constexpr std::array<GifByteType, 3> kLoopForever = {1, 0, 0};  // sub-block 1, count 0

void show_gif_error(engine::Host& host, const GifSink& sink) {
    host.message_box(sink.output.path + ": Unable to write destination image line",
                     kDestinationErrorCaption, engine::MessageIcon::Stop);
}

// The colours a frame uses, as many as a GIF colour table has (a power of two, at least 2).
std::vector<Rgb> table_colors(const FrameSlot& frame) {
    // Rounds up to a power of two, starting at 2: a palette of 3 colours gives a table of 4, one
    // of 0 or 1 colours a table of 2, and 256 stays 256.
    std::size_t size = 2;
    while (size < frame.palette.size()) size *= 2;
    // Entries past the palette are black padding; the frame's indices stay below the palette size,
    // so they never point at it.
    std::vector<Rgb> colors(size, Rgb{0, 0, 0});
    std::copy(frame.palette.begin(), frame.palette.end(), colors.begin());
    return colors;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColorMap make_color_map(const std::vector<Rgb>& colors) {
    std::vector<GifColorType> entries(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        entries[i] = {colors[i][0], colors[i][1], colors[i][2]};
    // Null when giflib cannot build the map, which callers treat as a write failure.
    return ColorMap(GifMakeMapObject(int(entries.size()), entries.data()));
}

// The screen, its colour table and the loop, before the first frame.
bool put_screen(GifSink& sink, const FrameSlot& first) {
    // Kept so that a later frame whose padded table is equal reuses it instead of carrying its
    // own.
    sink.global_colors = table_colors(first);
    const ColorMap map = make_color_map(sink.global_colors);
    const engine::Picture& picture = first.picture;
    if (!map || EGifPutScreenDesc(sink.gif, picture.width, picture.height, kColorResolution, 0,
                                  map.get()) != GIF_OK)
        return false;
    // The 11 in the next call is this identifier's length without its terminating null.
    static constexpr char kLoopApplication[] = "NETSCAPE2.0";
    return EGifPutExtensionLeader(sink.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(sink.gif, 11, kLoopApplication) == GIF_OK &&
           EGifPutExtensionBlock(sink.gif, int(kLoopForever.size()), kLoopForever.data()) ==
               GIF_OK &&
           EGifPutExtensionTrailer(sink.gif) == GIF_OK;
}

// Each frame gets a graphics control extension: drawn over the previous one with no disposal, no
// transparency, and the delay for its position in the sequence.
bool put_frame(GifSink& sink, FrameSlot& frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = gif_frame_delay(sink.frames, sink.fps);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    std::array<GifByteType, 4> extension{};
    EGifGCBToExtension(&control, extension.data());
    if (EGifPutExtension(sink.gif, GRAPHICS_EXT_FUNC_CODE, int(extension.size()),
                         extension.data()) != GIF_OK)
        return false;
    const std::vector<Rgb> colors = table_colors(frame);
    ColorMap local;
    // local stays null when the colours match, and a null map makes EGifPutImageDesc use the
    // global table.
    if (colors != sink.global_colors && !(local = make_color_map(colors))) return false;
    const engine::Picture& picture = frame.picture;
    // Writes the whole frame at (0,0), not interlaced, as one run of width × height indices.
    return EGifPutImageDesc(sink.gif, 0, 0, picture.width, picture.height, false, local.get()) ==
               GIF_OK &&
           EGifPutLine(sink.gif, frame.pixels.data(), picture.width * picture.height) == GIF_OK;
}

uint32_t rgb_at(std::span<const uint8_t> rgb, std::size_t pixel) {
    const uint8_t* p = &rgb[3 * pixel];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The picture's own colours when there are at most 256 of them.
bool exact_palette(std::span<const uint8_t> rgb, FrameSlot& frame) {
    const std::size_t count = rgb.size() / 3;
    std::vector<uint32_t> colors;  // 0xRRGGBB, sorted
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t color = rgb_at(rgb, i);
        // A pixel equal to the one before adds no colour, so runs of one colour skip the search.
        if (i > 0 && color == rgb_at(rgb, i - 1)) continue;
        const auto at = std::lower_bound(colors.begin(), colors.end(), color);
        if (at != colors.end() && *at == color) continue;
        // A 257th distinct colour means the picture needs quantising instead.
        if (colors.size() == kMaxPaletteColors) return false;
        colors.insert(at, color);
    }
    frame.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t color = rgb_at(rgb, i);
        // Because the list is sorted, the index is the colour's rank, so palette entry k is the
        // k-th smallest 0xRRGGBB; a repeated pixel reuses the previous index.
        frame.pixels[i] =
            i > 0 && color == rgb_at(rgb, i - 1)
                ? frame.pixels[i - 1]
                : uint8_t(std::lower_bound(colors.begin(), colors.end(), color) - colors.begin());
    }
    frame.palette.clear();
    for (const uint32_t color : colors)
        frame.palette.push_back({uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
    return true;
}

bool median_cut_palette(std::span<const uint8_t> rgb, FrameSlot& frame) {
    median_cut(rgb, kMaxPaletteColors, frame.palette, frame.pixels);
    // median_cut leaves the palette empty only when the picture has no pixels.
    return !frame.palette.empty();
}

// The slot's picture as palette indices (slot.pixels) into at most 256 colours (slot.palette):
// its own colours, in ascending order, when it has no more, else those a median cut finds.
bool give_palette(FrameSlot& slot) {
    std::vector<uint8_t> rgb;
    picture_rgb(slot.picture, rgb);
    return exact_palette(rgb, slot) || median_cut_palette(rgb, slot);
}

}  // namespace

// Rounding the cumulative time keeps the total exact: at 12 fps frames end at 8, 17 and 25
// hundredths, so the delays run 8, 9, 8, and twelve frames sum to 100.
int gif_frame_delay(int index, int fps) {
    const auto at = [fps](int frame) { return std::lround(frame * 100.0 / fps); };
    return int(at(index + 1) - at(index));
}

GifSink::~GifSink() {
    // Reached when finish_gif did not run; the close reports no error.
    if (gif) EGifCloseFile(gif, nullptr);
}

bool GifSink::prepare(FrameSlot& slot) const { return give_palette(slot); }

bool GifSink::take(engine::Host& host, FrameSlot& slot) {
    // The screen descriptor must come before the first frame, so it is written only while frames
    // is 0.
    if ((frames == 0 && !put_screen(*this, slot)) || !put_frame(*this, slot)) {
        show_gif_error(host, *this);
        return false;
    }
    // Counting only frames that were written keeps the next delay's position right.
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
        // The duplicate is closed here because no handle took it.
        if (descriptor >= 0) ::close(descriptor);
        show_gif_error(host, sink);
        return false;
    }
    // GIF89 is needed for the graphics control and application extensions.
    EGifSetGifVersion(sink.gif, true);
    return true;
}

bool finish_gif(engine::Host& host, GifSink& sink) {
    int error = 0;
    const bool closed = EGifCloseFile(sink.gif, &error) == GIF_OK;
    // Cleared whatever the result, so the destructor does not close the handle a second time.
    sink.gif = nullptr;
    if (!closed) {
        show_gif_error(host, sink);
        return false;
    }
    return commit_output(host, sink.output);
}

}  // namespace animation
