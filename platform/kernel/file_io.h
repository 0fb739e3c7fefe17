// Small whole-file helpers shared by the profile reader and the shell (internal to the layer).
#pragma once

#include <cstddef>
#include <string>

namespace win::detail {

// Largest settings, manifest or profile file read whole; a bigger file is not read.
inline constexpr size_t MAX_SMALL_FILE_BYTES = 1 << 20;

enum class ReadResult { ok, missing, unreadable, too_large };
// Reads a regular file of at most `limit` bytes into `text`.
ReadResult ReadSmallFile(const std::string& path, std::string* text,
                         size_t limit = MAX_SMALL_FILE_BYTES);

// Replaces `path` by `text` atomically: a temporary file beside it, flushed, then renamed over
// it. A symbolic link is followed, so the link stays and its target is replaced. Keeps the
// permissions of an existing file; a new one gets `new_mode` (less the umask).
bool WriteFileAtomically(const std::string& path, const std::string& text,
                         unsigned new_mode = 0644);

// Creates a directory and its missing parents (mode 0700 for the new ones).
bool MakeDirectories(const std::string& path);

std::string ParentDirectory(const std::string& path);  // "" for a bare name, "/" for "/x"
std::string JoinPath(const std::string& directory, const std::string& name);
bool IsRegularFile(const std::string& path);

// The XDG base directories (absolute; a relative or empty variable falls back to the default).
std::string HomeDirectory();
std::string XdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string XdgDataHome();    // $XDG_DATA_HOME or ~/.local/share

// The run-time files' folder of a program in `program_dir` (see GetDataDirectory).
std::string DataDirectoryOf(const std::string& program_dir);

// The settings file `name` of a program in `program_dir`: beside the program when that
// directory is writable and holds the run-time files, else $XDG_CONFIG_HOME/tervix/<name> (created, and seeded with a copy
// of the file beside the program the first time).
std::string SettingsFilePathIn(const std::string& program_dir, const std::string& name);

}  // namespace win::detail
