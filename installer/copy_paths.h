// Paths of the copy engine: joining, the parts of a path, the disks' directories and the
// expansion of a disk prefix ("1:tervix" -> <disk 1's directory>/tervix).
#pragma once

#include <string>
#include <string_view>

namespace installer {

// The two directories the copy works between: where to install (as the user typed it) and where
// the distribution's first disk is (the script's directory, replaced by what the user enters in
// the insert-disk prompt).
struct InstallDirectories {
    std::string installation;
    std::string source;
};
InstallDirectories& install_directories();

// A drive or disk prefix ("1:") and leading "./" of the name are dropped; nothing or "." left
// gives the directory itself; one "/" goes between the two. An empty directory gives the name.
std::string join_path(std::string_view directory, std::string_view name);
// The text behind the last "/" or ":", or the whole text.
std::string final_component(std::string_view path);
// The path without its final component and the "/" in front of it (a root keeps its "/"); a
// bare name gives "".
std::string directory_part(std::string_view path);

// "0" is the installation directory; others come from the section "disks": an absolute path of
// their own, or "." / "./sub" / "../sub" relative to the source directory. False when the disk
// has no entry.
bool disk_directory(char disk, std::string* directory);
// A text whose second character is ":" and whose first names a disk with a directory becomes
// that directory joined with the rest; any other text stays as it is.
std::string expand_path(std::string_view text);

}  // namespace installer
