/*
 * Turns an animation request into a frame plan and runs it. animation_output decides from the
 * names alone what is made, and check_animation_options refuses names and options that cannot go
 * together before any file is read. run_animation then finds and checks the frame files
 * (find_frame_files) and runs the Generate check on every frame's paths. Only after that does it
 * build a FramePlan, whose paths callback is FrameFiles::frame, and hand it to run_frames with a
 * GIF, video or numbered-file sink. Frames bound for a GIF or video are written into memory under
 * a made-up destination name, so the engine's checks see the right kind of file.
 */
#include "animation/animation_run.h"

#include "animation/frame_names.h"
#include "animation/frame_runner.h"
#include "animation/frame_sequence.h"
#include "animation/gif_sink.h"
#include "animation/output_file.h"
#include "animation/video_sink.h"
#include "engine/file_kinds.h"
#include "engine/generate_check.h"

namespace animation {
namespace {

// The extension of the destination a frame made in memory stands for: a Targa file for a Targa,
// PNG or JPEG model (source, or background of the Dual-Image Stereogram), else a BMP.
std::string_view frame_extension(std::string_view model) {
    return engine::is_targa_name(model) || engine::names_png_or_jpeg(model) ? ".tga" : ".bmp";
}

// Only the kind matters here, so the parsed parts go into a scratch name and are dropped.
NameKind name_kind(std::string_view path) {
    NumberedName name;
    return parse_numbered_name(path, name);
}

// Callers use this only after name_kind said Numbered; for any other kind parse_numbered_name
// leaves the name default-constructed, with empty text and zero digits.
NumberedName numbered(std::string_view path) {
    NumberedName name;
    parse_numbered_name(path, name);
    return name;
}

// Numbered pictures: each frame's job writes its own file, which takes its name in frame order.
struct NumberedSink final : FrameSink {
    // Nothing to prepare: with to_files the job has already written the frame into its own output
    // file.
    bool prepare(FrameSlot&) const override { return true; }
    bool take(engine::Host& host, FrameSlot& slot) override {
        // Gives the frame's file its final name; frames are taken in order, so the numbered files
        // appear in frame order.
        return commit_output(host, slot.output);
    }
};

// The files of every frame.
struct FrameFiles {
    FrameSequence sources;
    std::optional<NumberedName> backgrounds;   // a background per frame, else paths.background
    std::optional<NumberedName> destinations;  // numbered pictures
    engine::JobPaths paths;
    std::string frame_destination;  // the name frames made in memory go by

    // Builds frame index's paths from the shared ones. A numbered background or destination takes
    // the frame's own number (first + index), not the index: with first 1, index 0 and destination
    // out_%04d.bmp gives out_0001.bmp.
    engine::JobPaths frame(int index) const {
        engine::JobPaths frame = paths;
        frame.source = sources.path(index);
        if (backgrounds) frame.background = frame_name(*backgrounds, sources.first + index);
        frame.destination =
            destinations ? frame_name(*destinations, sources.first + index) : frame_destination;
        return frame;
    }
};

void refuse(engine::Host& host, const std::string& text) {
    host.message_box(text, kSequenceErrorCaption, engine::MessageIcon::Stop);
}

// The frames and their files, checked; false after the messages.
bool find_frame_files(engine::Host& host, const engine::JobPaths& paths,
                      const AnimationOptions& options, bool dual, FrameFiles& files, int& width,
                      int& height) {
    files.paths = paths;
    // A numbered source is looked up on disk from its start number; a plain one becomes a
    // one-frame sequence.
    if (name_kind(paths.source) == NameKind::Numbered) {
        std::string error;
        if (!find_frames(numbered(paths.source), options.start_number, files.sources, error)) {
            refuse(host, error);
            return false;
        }
        // Frames after a gap are most likely wanted: say that they were left out.
        if (const std::string warning = gap_warning(files.sources); !warning.empty())
            host.message_box(warning, kSequenceWarningCaption, engine::MessageIcon::Exclamation);
    } else {
        files.sources = single_frame(paths.source);
    }
    // Every frame must match the first frame's kind and size; width and height come back from the
    // first frame and are later passed to open_video.
    if (!check_frames(host, files.sources, width, height)) return false;
    // A background sequence matters only in the Dual-Image style, and a background file must exist
    // for each source frame's number.
    if (dual && name_kind(paths.background) == NameKind::Numbered) {
        files.backgrounds = numbered(paths.background);
        if (!check_background_frames(host, files.sources, *files.backgrounds)) return false;
    }
    // A plain destination leaves destinations empty, so every frame uses frame_destination.
    if (name_kind(paths.destination) == NameKind::Numbered)
        files.destinations = numbered(paths.destination);
    return true;
}

AnimationResult result_of(bool made) {
    return made ? AnimationResult::Made : AnimationResult::Failed;
}

}  // namespace

// The order of the tests picks the output: a .gif or video destination wins even when the source
// is numbered, and only after that does a numbered name on either side mean numbered pictures.
// Example: depth_%04d.tga into out.gif gives Gif.
AnimationOutput animation_output(const engine::JobPaths& paths) {
    if (engine::has_extension(paths.destination, ".gif")) return AnimationOutput::Gif;
    if (video_kind(paths.destination)) return AnimationOutput::Video;
    if (name_kind(paths.source) == NameKind::Numbered ||
        name_kind(paths.destination) == NameKind::Numbered)
        return AnimationOutput::Numbered;
    return AnimationOutput::None;
}

std::string check_animation_options(const AnimationOptions& options,
                                    const engine::JobPaths& paths) {
    const AnimationOutput output = animation_output(paths);
    const bool numbered_source = name_kind(paths.source) == NameKind::Numbered;
    // Checked first, because a name with two fields parses as TwoFields, which is neither Plain
    // nor Numbered, and the tests below would misjudge it.
    for (const auto& [name, path] :
         {std::pair{"SOURCE", &paths.source}, std::pair{"DESTINATION", &paths.destination},
          std::pair{"--background", &paths.background}})
        if (name_kind(*path) == NameKind::TwoFields)
            return std::string(name) + " has more than one number field (such as %04d)";
    // Here the source is numbered, but the destination is neither numbered, a GIF nor a video.
    // Example: depth_%04d.tga into out.png is refused here.
    if (output == AnimationOutput::Numbered && name_kind(paths.destination) != NameKind::Numbered)
        return "a numbered SOURCE needs a numbered DESTINATION (such as out_%04d.bmp), a .gif or a "
               "video "
               "(.mp4, .webm, .mkv)";
    if (output == AnimationOutput::Numbered && !numbered_source)
        return "a numbered DESTINATION needs a numbered SOURCE (such as depth_%04d.tga)";
    if (!numbered_source && name_kind(paths.background) == NameKind::Numbered)
        return "a numbered --background needs a numbered SOURCE";
    if (options.start_number && !numbered_source)
        return "--start-number needs a numbered SOURCE (such as depth_%04d.tga)";
    if (options.fresh_dots && !numbered_source) return "--fresh-dots needs a numbered SOURCE";
    if (options.fps_given && output != AnimationOutput::Gif && output != AnimationOutput::Video)
        return "--fps needs a .gif or video DESTINATION";
    if (output == AnimationOutput::Gif && options.fps > kMaxGifFps)
        return "a GIF shows at most " + std::to_string(kMaxGifFps) + " frames per second (--fps)";
    return "";
}

AnimationResult run_animation(engine::Host& host, const engine::Settings& requested, uint16_t seed,
                              const engine::JobPaths& paths, const AnimationOptions& options) {
    const AnimationOutput output = animation_output(paths);
    // Dual-Image frames take their in-memory kind from the background rather than the source.
    const bool dual = requested.output_style == engine::kDualImage;
    FrameFiles files;
    int width = 0, height = 0;
    if (!find_frame_files(host, paths, options, dual, files, width, height))
        return AnimationResult::Failed;

    FramePlan plan;
    plan.settings = requested;
    // Numbered output writes each frame to its own named file, so it needs no in-memory name.
    if (output != AnimationOutput::Numbered) {
        // Frames made in memory are of the kind the Generate check asks of a destination, and
        // go by a name that no file has.
        const engine::JobPaths first = files.frame(0);
        // Example: destination anim.gif with a Targa source gives anim.gif.frame.tga, and
        // destination_is_targa becomes 1 so the job's settings match that name.
        files.frame_destination =
            paths.destination + ".frame" +
            std::string(frame_extension(dual ? first.background : first.source));
        plan.settings.destination_is_targa = engine::is_targa_name(files.frame_destination) ? 1 : 0;
    }
    // Every frame is checked before any is made, so a refusal leaves nothing written.
    for (int i = 0; i < files.sources.count; ++i) {
        const engine::JobPaths frame = files.frame(i);
        auto refusal = engine::generate_check(plan.settings.output_style, frame);
        // The user's destination is also compared with each frame's source and background, since
        // for a GIF or video it is not the frame's own destination.
        if (!refusal && (engine::same_file(paths.destination, frame.source) ||
                         engine::same_file(paths.destination, frame.background)))
            refusal = "Source, Destination, and Background files must be different";
        if (refusal) {
            host.message_box(*refusal, engine::kGenerateCaption, engine::MessageIcon::Stop);
            return AnimationResult::Refused;
        }
    }
    plan.seed = seed;
    plan.fresh_dots = options.fresh_dots;
    plan.count = files.sources.count;
    // Captures files by reference; run_frames returns before run_animation does, so files outlives
    // every call.
    plan.paths = [&files](int index) { return files.frame(index); };

    switch (output) {
    case AnimationOutput::Gif: {
        GifSink sink;
        // && short-circuits: frames run only after the GIF opened, and finish_gif only after every
        // frame was taken.
        return result_of(open_gif(host, sink, paths.destination, options.fps) &&
                         run_frames(host, plan, sink, options.threads) && finish_gif(host, sink));
    }
    case AnimationOutput::Video: {
        VideoSink sink;
        // video_kind holds a value here, because animation_output returns Video only when it does.
        return result_of(open_video(host, sink, paths.destination, *video_kind(paths.destination),
                                    width, height, options.fps) &&
                         run_frames(host, plan, sink, options.threads) && finish_video(host, sink));
    }
    // Numbered output goes to files: each frame's job writes its own output file, which
    // NumberedSink then commits.
    default: {
        NumberedSink sink;
        plan.to_files = true;
        return result_of(run_frames(host, plan, sink, options.threads));
    }
    }
}

}  // namespace animation
