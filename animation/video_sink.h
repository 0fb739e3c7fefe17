// A video of the frames, made by the ffmpeg program, which is fed the frames through a pipe as
// raw red-green-blue pictures. ffmpeg writes a temporary file that takes the video's name when
// the program has ended well. Without ffmpeg the video is refused with a message that says how
// to install it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/frame_runner.h"
#include "animation/output_file.h"

namespace animation {

inline constexpr std::string_view kVideoProgram = "ffmpeg";
inline constexpr int kMaxVideoFps = 120;

enum class VideoKind { Mp4, Webm, Mkv };

// The kind of video a destination's name asks for (".mp4", ".webm", ".mkv", case-blind).
std::optional<VideoKind> video_kind(std::string_view path);

// The arguments ffmpeg is started with, its name first.
std::vector<std::string> video_arguments(VideoKind kind, int width, int height, int fps,
                                         const std::string& output);

struct VideoSink final : FrameSink {
    OutputFile output;
    pid_t program = -1;
    int tracked = -1;              // its place in the table of helpers an interrupted run ends
    engine::FileHandle frames_in;  // the program's standard input

    VideoSink() = default;
    VideoSink(const VideoSink&) = delete;
    VideoSink& operator=(const VideoSink&) = delete;
    ~VideoSink();  // a program still running is stopped and its file removed

    bool prepare(FrameSlot& slot) const override;
    bool take(engine::Host& host, FrameSlot& slot) override;
};

// Starts ffmpeg on a temporary file beside `path`; false after a message.
bool open_video(engine::Host& host, VideoSink& sink, std::string_view path, VideoKind kind,
                int width, int height, int fps);
// Ends the input, waits for the program and gives the video its name; false after a message.
bool finish_video(engine::Host& host, VideoSink& sink);

}  // namespace animation
