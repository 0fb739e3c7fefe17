/*
 * Runs tervix-depth end to end. It parses the arguments and lets cli::answer_parse handle help,
 * version and parse errors. It refuses an unsuitable destination with the usage status. It then
 * renders either text or a loaded model, saves the map, and returns the failure status when either
 * step fails.
 */
#include "depthmap/depth_run.h"

#include <array>
#include <string>

#include "cli/destination_check.h"
#include "depthmap/command_line.h"
#include "depthmap/model_loader.h"
#include "depthmap/zbuffer.h"

namespace depthmap {
namespace {

constexpr std::string_view kProgramName = "tervix-depth";

// Only a model-loading error gets the model's path as a prefix; text and mesh rendering errors
// pass through as they are.
bool make_depth(const DepthOptions& options, DepthImage& image, std::string& error) {
    if (options.source == DepthSource::Text) return render_text_depth(options.text, image, error);
    Mesh mesh;
    if (!load_model_file(options.model_path, mesh, error)) {
        error = options.model_path + ": " + error;
        return false;
    }
    // The picture's size comes from the text request for models too, where --size stored it.
    return render_mesh_depth(mesh, options.view, options.text.width, options.text.height, image,
                             error);
}

}  // namespace

int run_depth(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    DepthOptions options;
    std::string error;
    const ParseOutcome outcome = parse_command_line(args, options, error);
    // A status comes back only when the run should stop here, for help, version or a parse error.
    if (const auto status =
            cli::answer_parse({kProgramName, usage_text()}, outcome, error, out, err))
        return *status;
    // The endings this program writes, along with whether standard output is a terminal, are what
    // destination_refusal judges the output against.
    constexpr std::array<std::string_view, 2> kWritten = {".png", ".tga"};
    if (const auto refusal = cli::destination_refusal(options.output, {kWritten},
                                                      cli::standard_output_is_terminal())) {
        cli::print_error(err, kProgramName, *refusal);
        return cli::kExitUsage;
    }
    DepthImage image;
    if (!make_depth(options, image, error) ||
        !save_depth_image(options.output, image, options.kind, error)) {
        cli::print_error(err, kProgramName, error);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace depthmap
