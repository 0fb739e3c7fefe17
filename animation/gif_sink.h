// An animated GIF of the frames: looping for ever, each frame a whole picture with its delay, in
// the global colour table when it has the first frame's colours, else in a table of its own.
// Frames with more than 256 colours (a true-colour background) get 256 by a median cut.
#pragma once

#include <string_view>
#include <vector>

#include "animation/frame_runner.h"
#include "animation/output_file.h"

struct GifFileType;

namespace animation {

inline constexpr int kMaxGifFps = 50;  // delays are whole hundredths of a second, at least 2
inline constexpr int kMaxPaletteColors = 256;

// Delay of frame `index` in hundredths of a second: the frames keep `fps` on average.
int gif_frame_delay(int index, int fps);

struct GifSink final : FrameSink {
    OutputFile output;
    GifFileType* gif = nullptr;
    int fps = 12;
    int frames = 0;
    std::vector<Rgb> global_colors;  // the global colour table, from the first frame

    GifSink() = default;
    GifSink(const GifSink&) = delete;
    GifSink& operator=(const GifSink&) = delete;
    ~GifSink();

    bool prepare(FrameSlot& slot) const override;
    bool take(engine::Host& host, FrameSlot& slot) override;
};

// Creates the file (under a temporary name until finish_gif); false after a message.
bool open_gif(engine::Host& host, GifSink& sink, std::string_view path, int fps);
// Ends the file and gives it its name; false after a message.
bool finish_gif(engine::Host& host, GifSink& sink);

}  // namespace animation
