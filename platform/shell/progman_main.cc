// tervix-progman: runs Program Manager command strings without a conversation, for scripts
// and by hand (for instance "[deletegroup(TERVIX)]" removes the group's menu entries).
// Each argument is one execute string; without arguments, each line of standard input is.
// Exit status 0 when every string was acknowledged positively, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "shell/progman_groups.h"

namespace {

bool Run(const std::string& text, win::detail::ProgmanSession* session) {
    if (win::detail::ExecuteProgmanCommands(text, session)) return true;
    std::fprintf(stderr, "tervix-progman: not done: %s\n", text.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "Usage: %s [COMMANDS...]\n"
            "Runs Program Manager command strings such as \"[creategroup(Name)]\",\n"
            "\"[additem(command line,\\\"Title\\\",icon,0)]\", \"[showgroup(Name,1)]\",\n"
            "\"[deletegroup(Name)]\": groups become desktop menu folders.\n"
            "Without arguments the commands are read from standard input, one per line.\n",
            argv[0]);
        return 0;
    }
    win::detail::ProgmanSession session;
    session.places = win::detail::DefaultMenuPlaces();
    bool all_done = true;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) all_done = Run(argv[i], &session) && all_done;
    } else {
        std::string line;
        while (std::getline(std::cin, line))
            if (!line.empty()) all_done = Run(line, &session) && all_done;
    }
    return all_done ? 0 : 1;
}
