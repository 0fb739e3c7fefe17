/*
 * Runs one tervix-batch invocation. It parses the command line, refuses a destination name that
 * cannot be written, and refuses inputs that are plainly no pictures. It then either hands the
 * whole run to the animation code or makes the Generate check and runs the single-picture job. The
 * exit status comes from the parse answer, the Stop messages that StderrHost counted, and the
 * job's result.
 */
#include "batch/batch_run.h"

#include <array>
#include <string>

#include "animation/animation_run.h"
#include "batch/command_line.h"
#include "batch/stderr_host.h"
#include "cli/destination_check.h"
#include "engine/background_reader.h"
#include "engine/file_kinds.h"
#include "engine/generate_check.h"
#include "engine/job.h"
#include "engine/shift_table.h"
#include "engine/source_reader.h"

namespace batch {
namespace {

constexpr std::string_view kProgramName = "tervix-batch";
// Pictures, animations and videos; any other name that is no picture kind's is a BMP file.
constexpr std::array<std::string_view, 7> kWrittenExtensions = {".png", ".tga",  ".bmp", ".gif",
                                                                ".mp4", ".webm", ".mkv"};

// A sequence of frames, or a GIF or video: the Generate check is made for every frame.
int run_animated(StderrHost& host, const BatchOptions& options) {
    // Made still counts as a job error when any Stop message was shown during the frames. Refused
    // is a bad command line, and Failed falls through to the job error below.
    switch (animation::run_animation(host, options.settings, options.seed, options.paths,
                                     options.animation)) {
    case animation::AnimationResult::Made:
        return host.message_count == 0 ? kExitSuccess : kExitJobError;
    case animation::AnimationResult::Refused: return kExitUsage;
    case animation::AnimationResult::Failed: break;
    }
    return kExitJobError;
}

// Names a source or background that is plainly no picture, an empty file among them, before the
// job runs: true after the message.
bool refuse_foreign_inputs(StderrHost& host, const BatchOptions& options) {
    // For styles other than Dual-Image the background path is replaced by an empty view, so a
    // background those styles never read is not inspected.
    const struct {
        std::string_view path, role, caption;
    } inputs[] = {
        {options.paths.source, "source", engine::kSourceErrorCaption},
        {options.settings.output_style == engine::kDualImage
             ? std::string_view(options.paths.background)
             : std::string_view(),
         "background", engine::kBackgroundErrorCaption},
    };
    // Only the first foreign input is reported, and the source is checked before the background.
    for (const auto& input : inputs) {
        const engine::ForeignKind kind = engine::foreign_kind_of_file(input.path);
        if (kind == engine::ForeignKind::None) continue;
        host.message_box(engine::foreign_kind_message(input.role, kind), input.caption,
                         engine::MessageIcon::Stop);
        return true;
    }
    return false;
}

}  // namespace

int run_batch(std::span<const std::string_view> args, std::FILE* out, std::FILE* err,
              bool err_is_terminal) {
    BatchOptions options;
    std::string error;
    const ParseOutcome outcome = parse_command_line(args, options, error);
    if (const auto status =
            cli::answer_parse({kProgramName, usage_text()}, outcome, error, out, err))
        return *status;

    // This happens before the host exists, so the refusal is printed as a plain program error line
    // rather than as a message box, and it gives the usage status.
    if (const auto refusal = cli::destination_refusal(
            options.paths.destination, {kWrittenExtensions}, cli::standard_output_is_terminal())) {
        cli::print_error(err, kProgramName, *refusal);
        return kExitUsage;
    }
    StderrHost host(err, err_is_terminal && !options.quiet);
    // A foreign input is a job error (1), not a usage error.
    if (refuse_foreign_inputs(host, options)) return kExitJobError;
    // Animated output returns here, so it skips the Generate check and the pattern width warning
    // below.
    if (animation::animation_output(options.paths) != animation::AnimationOutput::None)
        return run_animated(host, options);
    if (const auto refusal = engine::generate_check(options.settings.output_style, options.paths)) {
        host.message_box(*refusal, engine::kGenerateCaption, engine::MessageIcon::Stop);
        return kExitUsage;
    }
    // The Dual-Image Stereogram's pattern width is the background's, which the job reads.
    const auto warning = options.settings.output_style == engine::kDualImage
                             ? std::nullopt
                             : engine::pattern_width_warning(options.settings);
    if (warning) cli::print_error(err, kProgramName, "warning: " + *warning);
    // The generator starts from the seed the options hold, which is the start seed unless --seed
    // gave one.
    engine::EngineState engine;
    engine::seed_random(engine.random, options.seed);
    const int16_t result = engine::run_job(host, options.settings, engine, options.paths);
    // File failures do not add to message_count, so they are printed here but only the job result
    // and Stop messages decide the status.
    for (const std::string& failure : host.file_failures)
        cli::print_error(err, kProgramName, failure);
    // Success needs both a result of 1 from run_job and no Stop message; a box with any other icon
    // leaves the status at 0.
    return result == 1 && host.message_count == 0 ? kExitSuccess : kExitJobError;
}

}  // namespace batch
