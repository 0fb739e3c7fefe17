// Reading the Program Manager's bracketed command strings and running them.
//
// Syntax: commands "[name]" or "[name(arguments)]" one after the other; arguments separated
// by commas; an argument between double quotes may hold commas and parentheses, and a double
// quote written twice inside it stands for one. Unquoted
// arguments may hold parentheses too (a path), since the argument list only ends at a ")"
// followed by "]".
#include <algorithm>

#include "kernel/ascii_text.h"
#include "kernel/file_io.h"
#include "shell/progman_groups.h"

namespace win::detail {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

size_t SkipSpaces(std::string_view text, size_t i) {
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

// Reads "(...)" from text[i] == '(' up to the ")" that a "]" follows. Returns the index of
// that "]", or npos.
size_t ParseArguments(std::string_view text, size_t i, std::vector<std::string>* arguments) {
    // current gathers one argument; was_quoted marks an argument that held a quoted part, so it
    // keeps its blanks untrimmed, and each comma resets it.
    std::string current;
    bool quoted = false, was_quoted = false;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and skips its partner, so "a""b" gives
            // a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                current += text[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
            continue;
        }
        // A quote may open partway through an argument: ` x"y"` gives " xy", untrimmed because
        // was_quoted is set.
        if (c == '"') {
            quoted = was_quoted = true;
        } else if (c == ',') {
            arguments->push_back(was_quoted ? current : Trimmed(current));
            current.clear();
            was_quoted = false;
        } else if (c == ')' && text.size() > SkipSpaces(text, i + 1) &&
                   text[SkipSpaces(text, i + 1)] == ']') {
            arguments->push_back(was_quoted ? current : Trimmed(current));
            return SkipSpaces(text, i + 1);
        } else {
            current += c;
        }
    }
    // Text that ends before a closing ")]" makes the whole string malformed.
    return std::string_view::npos;
}

// A missing argument leaves *value unchanged, so additem's title and icon stay empty when omitted.
bool Argument(const ProgmanCommand& command, size_t index, std::string* value) {
    if (index >= command.arguments.size()) return false;
    *value = command.arguments[index];
    return true;
}

// Names arrive lower-cased from parsing, so "[CreateGroup(X)]" matches "creategroup" here.
bool RunCommand(const ProgmanCommand& command, ProgmanSession* session) {
    std::string name;
    if (command.name == "creategroup") {
        if (!Argument(command, 0, &name) || !CreateMenuGroup(session->places, name)) return false;
        session->active_group = name;
        return true;
    }
    if (command.name == "showgroup") {
        if (!Argument(command, 0, &name) || !MenuGroupExists(session->places, name)) return false;
        session->active_group = name;
        return true;
    }
    if (command.name == "deletegroup") {
        if (!Argument(command, 0, &name) || !DeleteMenuGroup(session->places, name)) return false;
        // Deleting the active group clears it, so a later additem fails until creategroup or
        // showgroup picks another group.
        if (SameTextCaseBlind(session->active_group, name)) session->active_group.clear();
        return true;
    }
    if (command.name == "additem") {
        std::string command_line, title, icon;
        // additem needs a non-empty command line and an active group chosen earlier in this
        // session.
        if (!Argument(command, 0, &command_line) || command_line.empty() ||
            session->active_group.empty())
            return false;
        Argument(command, 1, &title);
        Argument(command, 2, &icon);
        return AddMenuItem(session->places, session->active_group, command_line, title, icon);
    }
    if (command.name == "exitprogman") {
        session->exit_requested = true;
        return true;
    }
    // Any other name fails, which fails the whole execute string.
    return false;  // reload, replaceitem, ... are not offered
}

}  // namespace

bool ParseProgmanCommands(std::string_view text, std::vector<ProgmanCommand>* commands) {
    commands->clear();
    size_t i = SkipSpaces(text, 0);
    // A zero byte ends the text as if it were the end of the string.
    while (i < text.size() && text[i] != '\0') {
        // A stray character or a 257th command stops the loop with i still inside the text, so the
        // check below rejects the whole string.
        if (text[i] != '[' || commands->size() >= MAX_PROGMAN_COMMANDS) break;
        ProgmanCommand command;
        // The name runs to the first "(" or "]": "[ ShowGroup (Main,1)]" gives "showgroup" with
        // arguments "Main" and "1".
        size_t name_end = text.find_first_of("(]", i + 1);
        if (name_end == std::string_view::npos) break;
        command.name = AsciiLower(Trimmed(text.substr(i + 1, name_end - i - 1)));
        if (command.name.empty()) break;
        if (text[name_end] == '(') {
            name_end = ParseArguments(text, name_end, &command.arguments);
            if (name_end == std::string_view::npos) break;
        }
        commands->push_back(std::move(command));
        i = SkipSpaces(text, name_end + 1);
    }
    // Leftover unparsed text discards every command already read, so the output is all or nothing.
    if (i < text.size() && text[i] != '\0') {
        commands->clear();
        return false;
    }
    // Blank or empty text is also a failure.
    return !commands->empty();
}

MenuPlaces DefaultMenuPlaces() {
    const std::string data = XdgDataHome(), config = XdgConfigHome();
    return MenuPlaces{JoinPath(data, "applications"), JoinPath(data, "desktop-directories"),
                      JoinPath(config, "menus/applications-merged"),
                      JoinPath(data, "tervix/groups")};
}

bool ExecuteProgmanCommands(std::string_view text, ProgmanSession* session) {
    std::vector<ProgmanCommand> commands;
    // A malformed string runs nothing, while all_of stops at the first failing command and leaves
    // the effects of earlier commands in place.
    if (!ParseProgmanCommands(text, &commands)) return false;
    return std::all_of(commands.begin(), commands.end(),
                       [&](const ProgmanCommand& c) { return RunCommand(c, session); });
}

}  // namespace win::detail
