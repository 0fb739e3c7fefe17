// Profile (INI) files: a section starts with "[name]", a setting is "key=value". Sections and
// keys are compared case-blind; every other line (other sections and keys, comments, blank
// lines) is written back exactly as it was. Files bigger than the small-file cap are neither
// read nor rewritten, so a stray binary file is left alone.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/file_io.h"
#include "kernel/kernel.h"

namespace win {

namespace {

struct ProfileText {
    std::vector<std::string_view> lines;  // without their line ends
    bool crlf = false;                    // the file's lines end in CR LF
};

ProfileText SplitLines(std::string_view text) {
    ProfileText profile;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            if (profile.lines.empty()) profile.crlf = true;
        }
        profile.lines.push_back(line);
        start = end + 1;
    }
    return profile;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "[name]" gives the name.
bool SectionHeader(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    *name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" gives the key and the value; comments never match a key.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    *key = Trim(line.substr(0, equals));
    *value = Trim(line.substr(equals + 1));
    return true;
}

// Lines [begin, end) of the first section of that name; begin is its header. npos if missing.
struct SectionRange {
    size_t begin = std::string_view::npos, end = 0;
};
SectionRange FindSection(const ProfileText& profile, std::string_view section) {
    SectionRange range;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        std::string_view name;
        if (!SectionHeader(profile.lines[i], &name)) continue;
        if (range.begin != std::string_view::npos) {
            range.end = i;
            return range;
        }
        if (detail::SameTextCaseBlind(name, section)) range.begin = i;
    }
    range.end = profile.lines.size();
    return range;
}

size_t FindKey(const ProfileText& profile, SectionRange range, std::string_view key,
               std::string_view* value) {
    for (size_t i = range.begin + 1; i < range.end; ++i) {
        std::string_view name;
        if (KeyLine(profile.lines[i], &name, value) && detail::SameTextCaseBlind(name, key))
            return i;
    }
    return std::string_view::npos;
}

bool ValidName(std::string_view name, std::string_view forbidden) {
    return !Trim(name).empty() && name.find_first_of(forbidden) == std::string_view::npos;
}

// A value ends at its first line end and at the platform's path limit.
std::string_view CutValue(std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    return value.substr(0, MAX_PATH_LEN);
}

std::string JoinLines(const std::vector<std::string>& lines, bool crlf) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += crlf ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                            char* buffer, int size, const char* file) {
    if (buffer == nullptr || size <= 0) return 0;
    std::string_view result = default_value != nullptr ? default_value : "";
    std::string text;
    if (section != nullptr && key != nullptr && file != nullptr &&
        detail::ReadSmallFile(file, &text) == detail::ReadResult::ok) {
        ProfileText profile = SplitLines(text);
        SectionRange range = FindSection(profile, Trim(section));
        std::string_view value;
        if (range.begin != std::string_view::npos &&
            FindKey(profile, range, Trim(key), &value) != std::string_view::npos) {
            result = value;
        }
    }
    // The value is text: it ends at a NUL byte, so the length returned is the string's.
    result = result.substr(0, result.find('\0'));
    result =
        result.substr(0, std::min<size_t>({result.size(), size_t(size - 1), size_t(MAX_PATH_LEN)}));
    std::memcpy(buffer, result.data(), result.size());
    buffer[result.size()] = '\0';
    return int(result.size());
}

// value nullptr deletes the key; key nullptr deletes the whole section.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (section == nullptr || file == nullptr || !ValidName(section, "]\r\n")) return FALSE;
    if (key != nullptr && !ValidName(key, "=\r\n")) return FALSE;
    std::string text;
    detail::ReadResult read = detail::ReadSmallFile(file, &text);
    if (read != detail::ReadResult::ok && read != detail::ReadResult::missing) return FALSE;

    ProfileText profile = SplitLines(text);
    std::vector<std::string> lines(profile.lines.begin(), profile.lines.end());
    const std::string_view section_name = Trim(section);
    const SectionRange range = FindSection(profile, section_name);
    const bool section_found = range.begin != std::string_view::npos;

    if (key == nullptr) {
        if (!section_found) return TRUE;
        lines.erase(lines.begin() + long(range.begin), lines.begin() + long(range.end));
    } else {
        const std::string_view key_name = Trim(key);
        std::string_view old_value;
        const size_t at =
            section_found ? FindKey(profile, range, key_name, &old_value) : std::string_view::npos;
        std::string new_line;
        if (value != nullptr) new_line = std::string(key_name) + "=" + std::string(CutValue(value));
        if (at != std::string_view::npos) {
            if (value == nullptr) {
                lines.erase(lines.begin() + long(at));
            } else {
                // Keep the key as the file spells it.
                std::string_view line = profile.lines[at];
                lines[at] =
                    std::string(line.substr(0, line.find('=') + 1)) + std::string(CutValue(value));
            }
        } else if (value == nullptr) {
            return TRUE;
        } else if (section_found) {
            size_t insert = range.end;  // after the section's last non-blank line
            while (insert > range.begin + 1 && Trim(profile.lines[insert - 1]).empty()) --insert;
            lines.insert(lines.begin() + long(insert), new_line);
        } else {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + std::string(section_name) + "]");
            lines.push_back(new_line);
        }
    }
    return detail::WriteFileAtomically(file, JoinLines(lines, profile.crlf)) ? TRUE : FALSE;
}

}  // namespace win
