// Path and filter handling of the file choosers.
#include "commdlg/file_names.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "controls/control_common.h"
#include "kernel/kernel.h"

namespace win::commdlg {

// Reads the buffer one zero-terminated string at a time and steps `p` past each terminator. A null
// filter gives an empty list. The loop ends at the empty string that closes the list, and a
// description followed by an empty pattern string is dropped. For example, "Text\0*.txt\0\0" gives
// one entry, {"Text", "*.txt"}.
std::vector<FilterEntry> ParseFilters(const char* filter) {
    std::vector<FilterEntry> entries;
    if (filter == nullptr) return entries;
    const char* p = filter;
    while (*p != '\0') {
        FilterEntry entry;
        entry.description = p;
        p += entry.description.size() + 1;
        if (*p == '\0') break;
        entry.patterns = p;
        p += entry.patterns.size() + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The test `start <= size` lets the loop take the part after the last ';' too. Parts that are
// empty after trimming are skipped, so " *.bmp ; ;*.tga" gives "*.bmp" and "*.tga".
std::vector<std::string> SplitPatterns(std::string_view patterns) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view part = patterns.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (!part.empty()) result.emplace_back(part);
        start = end + 1;
    }
    return result;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// HOME counts only when it holds an absolute path. Otherwise the password entry's directory is
// used, and "/" when neither is available.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/";
}

// The result always starts with '/', so a relative input comes out absolute. A ".." at the root is
// dropped. For example, "/a/./b/../c//" keeps a and c and gives "/a/c", and "/../x" gives "/x".
std::string NormalizePath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (std::string_view part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? "/" : result;
}

// Only "~" alone or "~/..." stands for the home; "~name" is joined to `directory` like any other
// relative name. For example, directory "/home/u" with "../tmp/x" gives "/home/tmp/x".
std::string ResolveTyped(const std::string& directory, std::string_view typed) {
    if (typed == "~" || typed.starts_with("~/"))
        return NormalizePath(HomeDirectory() + std::string(typed.substr(1)));
    if (typed.starts_with("/")) return NormalizePath(typed);
    return NormalizePath(directory + "/" + std::string(typed));
}

// With no '/' or only the leading one, the parent is "/". Otherwise everything before the last '/'
// is returned, so "/a/b" gives "/a" and "/a/" gives "/a".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string TitleOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is looked for only in the title, so "/x.d/readme" has its dot at 2, before the title at
// 5, and gets path.size(). "/x/a.txt" gets the offset of "txt".
size_t ExtensionOffset(const std::string& path) {
    const size_t title = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < title) return path.size();
    return dot + 1;
}

std::string ShortenForDisplay(const std::string& path, size_t max_chars) {
    // A limit under 4 leaves no room for "..." plus one byte, so the path is returned unchanged.
    if (path.size() <= max_chars || max_chars < 4) return path;
    // With a 20-byte path and max 10, start is 13, and "..." plus 7 bytes makes 10. Skipping UTF-8
    // continuation bytes (10xxxxxx) can only make the result shorter.
    size_t start = path.size() - (max_chars - 3);
    while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80) ++start;
    return "..." + path.substr(start);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Programs here carry no extension, so "*.exe" (any case) stands for the programs in the folder
// as well: regular files the user may run, beside names ending in .exe (as pbrush.exe stands for
// the desktop's image viewer).
bool AsksForPrograms(const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [](const std::string& p) { return controls::EqualsNoCase(p, "*.exe"); });
}

// Works in two passes. The directory iterator collects every visible subdirectory, whatever the
// patterns, and, when "*.exe" is asked for, the executable regular files. FindFirstFile then adds
// the matches of each pattern. If the directory cannot be opened, the result has readable false
// and empty lists. An error during iteration ends the first pass but keeps what was found so far.
Listing ListDirectory(const std::string& directory, const std::vector<std::string>& patterns) {
    Listing listing;
    const bool programs = AsksForPrograms(patterns);
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) return listing;
    listing.readable = true;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // hidden
        // A separate error code makes a failed kind query count as "not a directory / not a
        // regular file", so only that entry is skipped.
        std::error_code kind_error;
        if (it->is_directory(kind_error))
            listing.directories.push_back(name);
        else if (programs && it->is_regular_file(kind_error) &&
                 ::access(it->path().c_str(), X_OK) == 0)
            listing.files.push_back(name);
    }
    for (const std::string& pattern : patterns) {
        FindData data;
        FindHandle* search = FindFirstFile(directory.c_str(), pattern.c_str(), &data);
        for (bool more = search != nullptr; more; more = FindNextFile(search, &data))
            if (!data.hidden) listing.files.push_back(data.name);
        FindClose(search);
    }
    // Sorts case-blind and breaks ties by byte order, so "a" and "A" always come out in the same
    // order. Only exact duplicates end up next to each other, which is what std::unique removes,
    // for example a program found by both passes.
    auto by_name = [](const std::string& a, const std::string& b) {
        const int order = controls::CompareNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::sort(listing.directories.begin(), listing.directories.end(), by_name);
    std::sort(listing.files.begin(), listing.files.end(), by_name);
    listing.files.erase(std::unique(listing.files.begin(), listing.files.end()),
                        listing.files.end());
    return listing;
}

}  // namespace win::commdlg
