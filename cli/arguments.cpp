/*
 * Parses arguments one per call, keeping its place in ArgumentWalk, so the caller loops until
 * next_argument returns false. Options may carry their value after "=" or in the next argument
 * when takes_value says so.
 */
#include "cli/arguments.h"

namespace cli {
namespace {

// Anything shorter than two characters, such as "-" alone, is an operand, and after "--" nothing
// is an option.
bool looks_like_option(const ArgumentWalk& walk, std::string_view arg) {
    if (walk.options_ended || arg.size() < 2) return false;
    return walk.single_dash_options ? arg[0] == '-' : arg.starts_with("--");
}

}  // namespace

bool next_argument(ArgumentWalk& walk, TakesValue takes_value, Argument& argument) {
    for (; walk.next < walk.args.size(); ++walk.next) {
        const std::string_view arg = walk.args[walk.next];
        // Starts from an operand on each pass, so a skipped "--" leaves nothing behind.
        argument = Argument{ArgumentKind::Operand, arg, {}, std::nullopt};
        if (!looks_like_option(walk, arg)) break;
        // "--" is consumed here and never returned to the caller.
        if (arg == "--") {
            walk.options_ended = true;
            continue;
        }
        if (arg == "--help" || arg == "--version") {
            argument.kind = arg == "--help" ? ArgumentKind::Help : ArgumentKind::Version;
            break;
        }
        argument.kind = ArgumentKind::Option;
        argument.name = arg;
        // "=" wins over takes_value: "--ppi=300" gives name "--ppi" and value "300" even for an
        // option that takes none.
        if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
            argument.name = arg.substr(0, equals);
            argument.value = arg.substr(equals + 1);
        } else if (takes_value(arg)) {
            // Without a following argument, the walk stops on the option itself, which is reported
            // as MissingValue.
            if (walk.next + 1 == walk.args.size()) {
                argument.kind = ArgumentKind::MissingValue;
                break;
            }
            argument.value = walk.args[++walk.next];
        }
        break;
    }
    // The loop ran out, for example when "--" was the last argument.
    if (walk.next == walk.args.size()) return false;
    // Steps past the argument, and past its value when one was taken.
    ++walk.next;
    return true;
}

}  // namespace cli
