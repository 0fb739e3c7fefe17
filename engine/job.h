// The job: turns one source depth image into one stereogram file. It opens the files, obtains
// its working memory, reads the source header, sets up colours, writes the destination header,
// builds the depth shift table and then, line by line, reads, generates and writes, reporting
// progress. Every failure is shown through the host; files and memory are released on every path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/color_arrays.h"
#include "engine/file_handle.h"
#include "engine/host.h"
#include "engine/random_generator.h"
#include "engine/settings.h"

namespace engine {

inline constexpr std::string_view kJobErrorCaption = "Error Message";
// Positions (pixels, or sub-pixels of oversampled lines) that repay one more thread.
inline constexpr int64_t kPixelsPerThread = 1 << 20;

// What outlives a job: the colour arrays and the random sequence, for the whole run.
struct EngineState {
    ColorArrays colors;
    RandomGenerator random;
    // Threads that generate lines: 0 one per kPixelsPerThread positions of the picture, at least
    // one and at most one per processor (and 8); 1 none besides the caller. The picture is the
    // same whatever the number.
    unsigned worker_threads = 0;
};

struct JobPaths {
    std::string source;
    std::string destination;
    std::string background;  // Dual-Image Stereogram only
    std::string color_file;  // Custom Color RDS only
};

// Whether this build can make the output style (the Dual-Image Stereogram needs its background
// reader and generator).
bool job_supports_style(int16_t output_style);

// Runs the whole job. Returns 1 when every line was written and the destination closed without
// error, else 0 (after the message boxes that say why; a partly written destination stays).
// With `destination`, a file the caller has opened (an in-memory file for the frames of an
// animation), the job writes there from offset 0 and leaves it open, and paths.destination is
// neither made nor touched.
int16_t run_job(Host& host, const Settings& settings, EngineState& engine, const JobPaths& paths,
                const FileHandle* destination = nullptr);

}  // namespace engine
