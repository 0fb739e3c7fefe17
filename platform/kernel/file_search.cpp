// Wildcard search over a directory's files: '*' and '?' matched case-blind, directories and
// other non-regular entries left out, names starting with '.' flagged hidden. The matches are
// taken at the first call and handed out in name order, so a search is repeatable.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <string_view>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/file_io.h"
#include "kernel/kernel.h"

namespace win {

struct FindHandle {
    std::vector<FindData> matches;
    size_t next = 0;
};

namespace {

// Linear-time matching: on a mismatch, the last '*' takes one more character.
bool MatchPlain(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t star = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || detail::AsciiLower(pattern[p]) == detail::AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool NextMatch(FindHandle* handle, FindData* data) {
    if (handle->next >= handle->matches.size()) return false;
    if (data != nullptr) *data = handle->matches[handle->next];
    ++handle->next;
    return true;
}

}  // namespace

// A trailing ".*" also matches names without an extension, so "*.*" matches every file, as
// scripts written for DOS-style wildcards expect.
bool MatchWildcard(const char* pattern, const char* name) {
    if (pattern == nullptr || name == nullptr) return false;
    std::string_view p = pattern, n = name;
    if (MatchPlain(p, n)) return true;
    return p.size() >= 2 && p.substr(p.size() - 2) == ".*" &&
           n.find('.') == std::string_view::npos && MatchPlain(p.substr(0, p.size() - 2), n);
}

FindHandle* FindFirstFile(const char* directory, const char* pattern, FindData* data) {
    if (directory == nullptr || pattern == nullptr) return nullptr;
    const std::string dir = directory[0] != '\0' ? directory : ".";
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return nullptr;
    auto handle = new FindHandle;
    while (const dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !MatchWildcard(pattern, entry->d_name)) continue;
        struct stat st {};
        if (::stat(detail::JoinPath(dir, entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        handle->matches.push_back(
            FindData{std::string(name), int64_t(st.st_size), int64_t(st.st_mtime), name[0] == '.'});
    }
    ::closedir(stream);
    std::sort(handle->matches.begin(), handle->matches.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    if (!NextMatch(handle, data)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

bool FindNextFile(FindHandle* handle, FindData* data) {
    return handle != nullptr && NextMatch(handle, data);
}

void FindClose(FindHandle* handle) { delete handle; }

}  // namespace win
