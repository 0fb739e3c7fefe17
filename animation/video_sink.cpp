/*
 * Makes a video by piping raw frames into an ffmpeg child process. open_video opens the atomic
 * output, then starts ffmpeg reading rgb24 frames on its standard input and writing to the
 * output's written name. Each take writes one frame's bytes. finish_video closes the pipe, waits
 * for ffmpeg to exit and only then commits. The child's pid is kept in the sink and registered for
 * interruption cleanup until it has been reaped.
 */
#include "animation/video_sink.h"

#include "engine/file_kinds.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "files/interruption_cleanup.h"

// The parent's environment, handed on to the spawned program.
extern char** environ;

namespace animation {
namespace {

struct VideoFormat {
    std::string_view extension;
    VideoKind kind;
    std::string_view muxer;
};

// The extension picks the kind, and the kind picks ffmpeg's muxer name.
constexpr std::array<VideoFormat, 3> kVideoFormats = {{
    {".mp4", VideoKind::Mp4, "mp4"},
    {".webm", VideoKind::Webm, "webm"},
    {".mkv", VideoKind::Mkv, "matroska"},
}};

void show_video_error(engine::Host& host, const VideoSink& sink, const std::string& text) {
    host.message_box(sink.output.path + ": " + text, kDestinationErrorCaption,
                     engine::MessageIcon::Stop);
}

// Waits for the program; its exit status, or -1 when it did not exit by itself.
int wait_for_program(VideoSink& sink) {
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (::waitpid(sink.program, &status, 0) < 0 && errno == EINTR) {}
    // Once the child is reaped, its pid no longer needs killing on interruption.
    files::forget_helper(sink.tracked);
    sink.program = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Matches by extension in table order; any other name gives no kind.
std::optional<VideoKind> video_kind(std::string_view path) {
    for (const VideoFormat& format : kVideoFormats)
        if (engine::has_extension(path, format.extension)) return format.kind;
    return std::nullopt;
}

std::vector<std::string> video_arguments(VideoKind kind, int width, int height, int fps,
                                         const std::string& output) {
    // The input is headerless rgb24 at the frames' size and rate, read from standard input.
    std::vector<std::string> args = {std::string(kVideoProgram),
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-nostats",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-video_size",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate",
                                     std::to_string(fps),
                                     "-i",
                                     "pipe:0"};
    // Players want 4:2:0 colour, which needs an even width and height.
    const std::vector<std::string> even = {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt",
                                           "yuv420p"};
    std::string_view muxer;
    for (const VideoFormat& format : kVideoFormats)
        if (format.kind == kind) muxer = format.muxer;
    switch (kind) {
    case VideoKind::Mp4:
        args.insert(args.end(), {"-c:v", "libx264", "-crf", "18"});
        // The pad filter rounds each side up to even, so 641×480 becomes 642×480.
        args.insert(args.end(), even.begin(), even.end());
        // Moves the mp4 index to the front so playback can start before the whole file is read.
        args.insert(args.end(), {"-movflags", "+faststart"});
        break;
    case VideoKind::Webm:
        // With -crf, a bitrate of 0 makes VP9 encode at constant quality.
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0"});
        args.insert(args.end(), even.begin(), even.end());
        break;
    case VideoKind::Mkv:  // lossless: every dot as it was made
        args.insert(args.end(), {"-c:v", "ffv1"});
        break;
    }
    // "file:" keeps a name with a colon from being read as a protocol ("a:b.mp4").
    args.insert(args.end(), {"-f", std::string(muxer), "-y", "file:" + output});
    return args;
}

VideoSink::~VideoSink() {
    // Closing the pipe first lets ffmpeg see the end of its input; a program still running is then
    // terminated and reaped.
    frames_in.close();
    if (program > 0) {
        ::kill(program, SIGTERM);
        wait_for_program(*this);
    }
}

bool VideoSink::prepare(FrameSlot& slot) const {
    // The same rgb24 bytes the arguments declare: width × height × 3 per frame.
    picture_rgb(slot.picture, slot.pixels);
    return true;
}

bool VideoSink::take(engine::Host& host, FrameSlot& slot) {
    // Once ffmpeg has exited the write fails instead of raising SIGPIPE, since that signal is
    // ignored.
    if (frames_in.write_all(slot.pixels)) return true;
    show_video_error(host, *this, "The ffmpeg program stopped taking frames");
    return false;
}

bool open_video(engine::Host& host, VideoSink& sink, std::string_view path, VideoKind kind,
                int width, int height, int fps) {
    if (!open_output(host, sink.output, path)) return false;
    // ffmpeg writes the file by its name; the descriptor is only closed by the commit.
    // A program that ends early must make the writes fail, not end this one.
    ::signal(SIGPIPE, SIG_IGN);
    std::array<int, 2> ends{-1, -1};
    // Close-on-exec keeps ffmpeg from inheriting the write end, which would keep it from ever
    // seeing the end of its input; the dup2 onto standard input gives a descriptor without that
    // flag.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        show_video_error(
            host, sink, "Unable to start the ffmpeg program: " + std::string(std::strerror(errno)));
        return false;
    }
    engine::FileHandle read_end(ends[0]);
    // The parent keeps the write end for take and finish_video.
    sink.frames_in = engine::FileHandle(ends[1]);

    // ffmpeg is given the destination's written name, the file that the commit later completes.
    const std::vector<std::string> args =
        video_arguments(kind, width, height, fps, sink.output.destination.written_name());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end.descriptor(), STDIN_FILENO);
    // posix_spawnp looks argv[0] up in PATH, so a missing ffmpeg returns ENOENT here.
    const int failed =
        ::posix_spawnp(&sink.program, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // An interrupted run ends the program before it removes the file the program writes.
    if (failed == 0) sink.tracked = files::track_helper(sink.program);
    if (failed == 0) return true;
    // With no child, the destructor must neither kill nor wait.
    sink.program = -1;
    if (failed == ENOENT)
        show_video_error(host, sink,
                         "Making a video needs the ffmpeg program, which is not installed. "
                         "Install it with: sudo apt-get install ffmpeg");
    else
        show_video_error(
            host, sink,
            "Unable to start the ffmpeg program: " + std::string(std::strerror(failed)));
    return false;
}

bool finish_video(engine::Host& host, VideoSink& sink) {
    // End of input tells ffmpeg to finish the file and exit.
    sink.frames_in.close();
    const int status = wait_for_program(sink);
    // Negative when ffmpeg did not exit by itself; any nonzero status leaves the output
    // uncommitted.
    if (status != 0) {
        show_video_error(host, sink,
                         status < 0 ? std::string("The ffmpeg program was stopped")
                                    : "The ffmpeg program could not make the video (exit status " +
                                          std::to_string(status) + ")");
        return false;
    }
    return commit_output(host, sink.output);
}

}  // namespace animation
