#include "reveal/reveal_run.h"

#include <string>

#include "reveal/command_line.h"
#include "reveal/picture_file.h"
#include "reveal/reveal_depth.h"

namespace reveal {

int run_reveal(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    RevealCommand command;
    std::string error;
    switch (parse_command_line(args, command, error)) {
        case ParseOutcome::Help:
            std::fwrite(usage_text().data(), 1, usage_text().size(), out);
            return kExitSuccess;
        case ParseOutcome::Version:
            std::fprintf(out, "tervix-reveal %s\n", TERVIX_VERSION);
            return kExitSuccess;
        case ParseOutcome::Error:
            std::fprintf(err, "tervix-reveal: %s\nTry 'tervix-reveal --help' for more information.\n",
                         error.c_str());
            return kExitUsage;
        case ParseOutcome::Run:
            break;
    }
    GreyPicture stereogram, result;
    RevealResult found;
    const RevealOptions options{.pattern_width = command.pattern_width};
    const bool made = load_grey_picture(command.stereogram, stereogram, error) &&
                      (command.difference ? difference_view(stereogram, options, result, found, error)
                                          : reveal_depth(stereogram, options, result, found, error));
    if (!made) {
        std::fprintf(err, "tervix-reveal: %s: %s\n", command.stereogram.c_str(), error.c_str());
        return kExitFailure;
    }
    if (!save_grey_picture(command.output, result, error)) {
        std::fprintf(err, "tervix-reveal: %s\n", error.c_str());
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace reveal
