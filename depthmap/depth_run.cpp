#include "depthmap/depth_run.h"

#include <string>

#include "depthmap/command_line.h"
#include "depthmap/model_loader.h"
#include "depthmap/zbuffer.h"

namespace depthmap {
namespace {

bool make_depth(const DepthOptions& options, DepthImage& image, std::string& error) {
    if (options.source == DepthSource::Text) return render_text_depth(options.text, image, error);
    Mesh mesh;
    if (!load_model_file(options.model_path, mesh, error)) {
        error = options.model_path + ": " + error;
        return false;
    }
    return render_mesh_depth(mesh, options.view, options.text.width, options.text.height, image, error);
}

}  // namespace

int run_depth(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    DepthOptions options;
    std::string error;
    switch (parse_command_line(args, options, error)) {
        case ParseOutcome::Help:
            std::fwrite(usage_text().data(), 1, usage_text().size(), out);
            return kExitSuccess;
        case ParseOutcome::Version:
            std::fprintf(out, "tervix-depth %s\n", TERVIX_VERSION);
            return kExitSuccess;
        case ParseOutcome::Error:
            std::fprintf(err, "tervix-depth: %s\nTry 'tervix-depth --help' for more information.\n",
                         error.c_str());
            return kExitUsage;
        case ParseOutcome::Run:
            break;
    }
    DepthImage image;
    if (!make_depth(options, image, error) ||
        !save_depth_image(options.output, image, options.kind, error)) {
        std::fprintf(err, "tervix-depth: %s\n", error.c_str());
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace depthmap
