/*
 * Builds the copy engine's paths by joining a directory and a name, splitting a path at its last
 * "/" or ":", and turning a disk prefix into that disk's directory. install_directories holds the
 * one shared pair of directories that disk_directory reads. Disk "0" maps to the installation
 * directory, and other disks map to their entry in the script's "disks" section, with relative
 * entries resolved against the source.
 */
#include "installer/copy_paths.h"

#include <algorithm>

#include "installer/script_reader.h"

namespace installer {

namespace {

constexpr const char* kDisksSection = "disks";

// Only ASCII letters fold; every other byte compares as it is.
char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool contains_case_blind(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return fold_case(a) == fold_case(b); }) != text.end();
}

std::string_view drop_dot_slashes(std::string_view text) {
    while (text.starts_with("./")) text.remove_prefix(2);
    return text;
}

}  // namespace

InstallDirectories& install_directories() {
    static InstallDirectories directories;
    return directories;
}

std::string join_path(std::string_view directory, std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    name = drop_dot_slashes(name);
    if (name.empty() || name == ".") return std::string(directory);
    if (directory.empty()) return std::string(name);
    std::string joined(directory);
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::string final_component(std::string_view path) {
    const size_t cut = path.find_last_of("/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string directory_part(std::string_view path) {
    const size_t cut = path.find_last_of("/:");
    if (cut == std::string_view::npos) return {};
    // The "/" in front of the final component goes too, unless it is the root's.
    const bool keep_separator = path[cut] == ':' || cut == 0 || path[cut - 1] == ':';
    // "a/b/c" gives "a/b", "/c" gives "/", "1:c" gives "1:", and "1:/c" gives "1:/".
    return std::string(path.substr(0, keep_separator ? cut + 1 : cut));
}

bool disk_directory(char disk, std::string* directory) {
    const InstallDirectories& dirs = install_directories();
    if (disk == '0') {
        *directory = dirs.installation;
        return true;
    }
    const char key[2] = {disk, '\0'};
    char value[kTextBufferSize];
    if (!find_section_key(nullptr, kDisksSection, key, value)) return false;
    extract_field(value, 1, value);
    if (value[0] != '\0' && value[0] != '.') {
        *directory = value;
        return true;
    }
    const std::string_view relative = drop_dot_slashes(value);
    *directory =
        contains_case_blind(dirs.source, relative) ? dirs.source : join_path(dirs.source, relative);
    return true;
}

std::string expand_path(std::string_view text) {
    std::string directory;
    if (text.size() >= 2 && text[1] == ':' && disk_directory(text[0], &directory))
        return join_path(directory, text.substr(2));
    return std::string(text);
}

}  // namespace installer
