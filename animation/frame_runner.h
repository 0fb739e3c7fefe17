// Makes the frames of an animation, several at once, and hands them on in order. Each frame is
// the engine's whole job on that frame's files, written into memory; the engine's worker pool
// and the calling thread make the frames (each frame on one thread when there are enough of
// them, else with the threads shared among its lines), and the calling thread takes them one
// after the other, shows the progress in frames and the messages of a failed frame. At most a few frames per thread are in memory
// at once, however long the sequence.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animation/output_file.h"
#include "engine/job.h"
#include "engine/line_batches.h"
#include "engine/picture.h"
#include "engine/settings.h"

namespace animation {

inline constexpr int kFramesInFlightPerThread = 2;

using Rgb = std::array<uint8_t, 3>;

// One frame on its way from its job to the sink.
struct FrameSlot {
    int frame = -1;                 // index of the frame in the sequence
    bool made = false;              // the job and the sink's preparation succeeded
    engine::HeldMessages messages;  // what the job had to say, shown by the calling thread
    OutputFile output;              // the frame's own file, not yet under its name
    engine::Picture picture;        // or the picture the job wrote into memory, read back
    std::vector<uint8_t> pixels;  // what the sink makes of it: palette indices or red, green, blue
    std::vector<Rgb> palette;     // the colours of the palette indices
};

// Red, green, blue per pixel of a picture, rows from the top (3 x width x height bytes).
void picture_rgb(const engine::Picture& picture, std::vector<uint8_t>& rgb);

// Where the frames go. prepare runs on any thread, take on the calling thread in frame order.
struct FrameSink {
    // Turns the file of a frame just made into what take needs; false when it cannot.
    virtual bool prepare(FrameSlot& slot) const = 0;
    // Adds the frame to the animation; false after the messages that say why.
    virtual bool take(engine::Host& host, FrameSlot& slot) = 0;

protected:
    ~FrameSink() = default;
};

struct FramePlan {
    engine::Settings settings;
    uint16_t seed = engine::kStartSeed;
    // Each frame goes on with the random sequence where the frame before left it, so the frames
    // are made one after the other (with the threads on their lines); else every frame starts
    // from `seed`, the same picture as a run of the job on that frame alone.
    bool fresh_dots = false;
    int count = 0;
    std::function<engine::JobPaths(int index)> paths;  // the files of frame `index`
    // Each frame is written to its own destination file, under a temporary name that the sink
    // changes (commit_output) when it takes the frame; else into memory.
    bool to_files = false;
};

// Makes the frames on up to `threads` threads, the calling one among them (0: the engine's thread
// budget), and gives them to `sink` in order, with progress in frames through `host`. Stops at
// the first frame that fails, after its messages, each led by the frame's source file. True when
// every frame was taken.
bool run_frames(engine::Host& host, const FramePlan& plan, FrameSink& sink, unsigned threads);

}  // namespace animation
