// Path and filter handling of the file choosers: filter lists, wildcards, typed names resolved
// against the shown directory, titles and extensions, directory listings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win::commdlg {

struct FilterEntry {
    std::string description;  // "BMP Files (*.BMP)"
    std::string patterns;     // "*.bmp;*.tga"
};

// Pairs of zero-terminated strings ended by an empty string; a description without its
// pattern string ends the list.
std::vector<FilterEntry> ParseFilters(const char* filter);
std::vector<std::string> SplitPatterns(std::string_view patterns);  // at ';', blanks trimmed
bool HasWildcard(std::string_view text);

std::string HomeDirectory();
// An absolute path with "." and ".." resolved by name and no doubled or trailing '/'.
std::string NormalizePath(std::string_view path);
// What the user typed, relative to `directory` unless absolute; a leading "~" is the home.
std::string ResolveTyped(const std::string& directory, std::string_view typed);
std::string ParentOf(const std::string& path);  // "/" for "/x"
std::string TitleOf(const std::string& path);   // the part after the last '/'
// Offset (in `path`) of the first character of the extension, or path.size() when the title
// has none.
size_t ExtensionOffset(const std::string& path);
// Shortens a long path for display to "..." and its end, at most `max_chars` bytes (never
// starting inside a UTF-8 character).
std::string ShortenForDisplay(const std::string& path, size_t max_chars);

bool IsRegularFile(const std::string& path);

struct Listing {
    bool readable = false;
    std::vector<std::string> directories;  // sorted case-blind, hidden ones left out
    std::vector<std::string> files;        // matching one of the patterns, hidden ones left out
};
// "*.exe" lists the programs (regular files the user may run) as well as names ending in .exe.
Listing ListDirectory(const std::string& directory, const std::vector<std::string>& patterns);

}  // namespace win::commdlg
