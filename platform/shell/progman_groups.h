// The Program Manager service's work, apart from its window (internal to the layer): reading
// the bracketed command strings and keeping program groups as desktop menu folders.
//
// A group is a freedesktop menu folder: a ".directory" file, one ".desktop" entry per item, and
// a menu file that merges the folder into the applications menu. A manifest per group lists the
// files made for it, so that deleting the group removes exactly those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win::detail {

inline constexpr size_t MAX_PROGMAN_COMMANDS = 256;  // commands in one execute string
inline constexpr size_t MAX_GROUP_NAME = 255;
inline constexpr size_t MAX_GROUP_ITEMS = 999;

// "[name(arg1,"arg 2",...)]" - the name lower-cased, the arguments without their quotes.
struct ProgmanCommand {
    std::string name;
    std::vector<std::string> arguments;
};
// FALSE (and nothing in `commands`) when the text is not a well-formed command string.
bool ParseProgmanCommands(std::string_view text, std::vector<ProgmanCommand>* commands);

// Where the menu files go.
struct MenuPlaces {
    std::string applications;  // <data>/applications: the items' .desktop entries
    std::string directories;   // <data>/desktop-directories: the groups' .directory files
    std::string menus;         // <config>/menus/applications-merged: the groups' menu files
    std::string manifests;     // <data>/tervix/groups: what each group made
};
MenuPlaces DefaultMenuPlaces();  // from $XDG_DATA_HOME and $XDG_CONFIG_HOME

// The state of one running service: the places and the group that items go into.
struct ProgmanSession {
    MenuPlaces places;
    std::string active_group;
    bool exit_requested = false;
};
// Runs every command of the string in order, stopping at the first that fails. TRUE when all
// of them worked (the positive acknowledgement).
bool ExecuteProgmanCommands(std::string_view text, ProgmanSession* session);

// Group storage: FALSE when a file cannot be written or, for deletion, there is no such group.
// Group names are compared case-blind.
bool CreateMenuGroup(const MenuPlaces& places, const std::string& name);  // TRUE if it exists
bool MenuGroupExists(const MenuPlaces& places, const std::string& name);
bool AddMenuItem(const MenuPlaces& places, const std::string& group,
                 const std::string& command_line, const std::string& title,
                 const std::string& icon_path);
bool DeleteMenuGroup(const MenuPlaces& places, const std::string& name);

// The Exec value of a desktop entry for a program item's command line: the program (a whole
// line that names an existing file is the program itself, blanks and all), the rest of the line
// one argument; a document (a file that is not executable) opens with xdg-open. Quoted and
// escaped as desktop entries require.
std::string DesktopExecValue(std::string_view command_line);
// A document opens with the desktop's program: a file that is not executable, or, when there is
// no such file yet, a name with an extension.
bool IsDocument(const std::string& path);

// File names made for a group (without directories), for tests and the manifest.
std::string GroupFileStem(std::string_view group_name);  // "tervix-<name>-<hash>"

}  // namespace win::detail
