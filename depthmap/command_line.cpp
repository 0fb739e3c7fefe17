/*
 * Turns the arguments of tervix-depth into DepthOptions. cli::next_argument walks the arguments,
 * and takes_value tells it which options take a value. Operands are collected, and each known
 * option fills its field, so a repeated option keeps its last value. Help and version return at
 * once when they are met. After the walk, exactly one of --text and --model must have been given
 * along with exactly one output operand. The file kind follows a .tga ending only when --format
 * was absent.
 */
#include "depthmap/command_line.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "cli/values.h"

namespace depthmap {
namespace {

// usage_text returns this text for the help output.
constexpr std::string_view kUsage =
    "Usage: tervix-depth --text TEXT [--font NAME] [--size WxH] [--bevel PX] [--format png|tga] "
    "OUT\n"
    "       tervix-depth --model FILE [--size WxH] [--view VIEW] [--format png|tga] OUT\n"
    "Makes a depth map for tervix and tervix-batch: a 16-bit greyscale PNG with the far plane 0\n"
    "and the nearest point 65535, or an 8-bit greyscale Targa (Type 3).\n"
    "\n"
    "  --text TEXT      draws TEXT as a raised plateau, centred and scaled to fill the picture\n"
    "                   inside a margin; \\n (or a line end) starts a new line, \\\\ is a\n"
    "                   backslash; any script the installed fonts cover\n"
    "  --font NAME      an installed font as fontconfig names it (fc-list lists them);\n"
    "                   default \"DejaVu Sans:bold\"\n"
    "  --bevel PX       rounds the text's edges over PX pixels (default 0: sharp edges)\n"
    "  --model FILE     draws a 3-D model (STL, OBJ, PLY, glTF, ...) seen orthographically,\n"
    "                   scaled and centred, nearer points higher\n"
    "  --view VIEW      front (default), top, side, or YAW,PITCH[,ROLL] in degrees: the model\n"
    "                   turned about its y axis, then x, then z, and seen from the front\n"
    "  --size WxH       the picture's size in pixels, each 1-8191 (default 800x600)\n"
    "  --format png|tga the file kind (default png; tga when OUT ends in .tga)\n"
    "  --help  --version\n"
    "\n"
    "Exit status: 0 on success, 1 when the map cannot be made or written, 2 for a bad command "
    "line.\n";

// Compares case-insensitively: OR-ing 0x20 lowers 'T', 'G' and 'A' and leaves '.' as it is. So
// "map.TGA" and "map.tga" both match, while "x.tg" (4 characters, but wrong) does not.
bool ends_with_tga(std::string_view path) {
    if (path.size() < 4) return false;
    const std::string_view tail = path.substr(path.size() - 4);
    constexpr std::string_view kTga = ".tga";
    // The pattern is all lower case, so only the file's characters need lowering.
    for (std::size_t i = 0; i < 4; ++i)
        if ((tail[i] | 0x20) != kTga[i]) return false;
    return true;
}

// Splits at the first x or X. For example "1024x768" gives 1024 and 768, and "800X600" works too.
// Each side must be a number from 1 to kMaxSide (8191).
bool parse_size(std::string_view text, int& width, int& height) {
    const std::size_t cross = text.find_first_of("xX");
    if (cross == std::string_view::npos) return false;
    const auto w = cli::parse_number(text.substr(0, cross), 1, kMaxSide);
    const auto h = cli::parse_number(text.substr(cross + 1), 1, kMaxSide);
    // width and height are written only when both halves are valid, so a bad value leaves the
    // earlier size in place.
    if (!w || !h) return false;
    width = *w;
    height = *h;
    return true;
}

// The names --format accepts, matched by cli::find_choice.
constexpr std::array<cli::Choice<DepthFileKind>, 2> kFormats = {{
    {"png", DepthFileKind::Png16},
    {"tga", DepthFileKind::Targa8},
}};

// Every option this program knows takes a value. The list therefore serves twice: next_argument
// uses it to decide whether to take the following argument, and the parser uses it to reject
// unknown names.
bool takes_value(std::string_view name) {
    constexpr std::string_view kValued[] = {"--text",  "--font", "--size",  "--bevel",
                                            "--model", "--view", "--format"};
    return std::find(std::begin(kValued), std::end(kValued), name) != std::end(kValued);
}

}  // namespace

std::string_view usage_text() { return kUsage; }

ParseOutcome parse_command_line(std::span<const std::string_view> args, DepthOptions& options,
                                std::string& error) {
    // These record which source was named, for the either-or check after the walk, and whether the
    // format was explicit, so a .tga ending does not override it.
    bool text_given = false, model_given = false, format_given = false;
    std::vector<std::string_view> operands;
    cli::ArgumentWalk walk{args};
    for (cli::Argument arg; cli::next_argument(walk, takes_value, arg);) {
        if (arg.kind == cli::ArgumentKind::Help) return ParseOutcome::Help;
        if (arg.kind == cli::ArgumentKind::Version) return ParseOutcome::Version;
        if (arg.kind == cli::ArgumentKind::Operand) {
            operands.push_back(arg.text);
            continue;
        }
        const std::string_view name = arg.name;
        // Help and version have already returned above, so any name missing from the list is
        // unknown.
        if (!takes_value(name)) {
            error = "unknown option " + std::string(name);
            return ParseOutcome::Error;
        }
        if (arg.kind == cli::ArgumentKind::MissingValue) {
            error = "option " + std::string(name) + " needs a value";
            return ParseOutcome::Error;
        }
        const std::string_view value = *arg.value;
        // Builds a message such as: bad value for --size: "800" (WxH, each 1-8191).
        const auto bad_value = [&](std::string_view why) {
            error = "bad value for " + std::string(name) + ": \"" + std::string(value) + "\" (" +
                    std::string(why) + ")";
            return ParseOutcome::Error;
        };
        if (name == "--text") {
            // An empty text is accepted here.
            options.text.text = std::string(value);
            text_given = true;
        } else if (name == "--font") {
            if (value.empty()) return bad_value("a font name");
            options.text.font = std::string(value);
        } else if (name == "--size") {
            // The size is stored in the text request even for models; make_depth reads it from
            // there for both sources.
            if (!parse_size(value, options.text.width, options.text.height))
                return bad_value("WxH, each 1-8191");
        } else if (name == "--bevel") {
            // Allows 0 to kMaxBevel (8191); 0 keeps the edges sharp.
            const auto bevel = cli::parse_number(value, 0, kMaxBevel);
            if (!bevel) return bad_value("pixels, 0-8191");
            options.text.bevel = float(*bevel);
        } else if (name == "--model") {
            options.model_path = std::string(value);
            model_given = true;
        } else if (name == "--view") {
            const auto view = parse_view(value);
            if (!view) return bad_value("front, top, side or YAW,PITCH[,ROLL]");
            options.view = *view;
        } else if (name == "--format") {
            const auto kind = cli::find_choice(kFormats, value);
            if (!kind) return bad_value("png or tga");
            options.kind = *kind;
            format_given = true;
        }
    }
    // Catches both the case where both sources were given and the case where neither was.
    if (text_given == model_given) {
        error = "give either --text or --model";
        return ParseOutcome::Error;
    }
    if (operands.size() != 1) {
        error = operands.empty() ? "no output file given" : "give one output file";
        return ParseOutcome::Error;
    }
    options.source = text_given ? DepthSource::Text : DepthSource::Model;
    options.output = std::string(operands[0]);
    // An explicit --format wins. For example "out.TGA" alone gives Targa8, but "out.tga --format
    // png" stays PNG.
    if (!format_given && ends_with_tga(options.output)) options.kind = DepthFileKind::Targa8;
    return ParseOutcome::Run;
}

}  // namespace depthmap
