// Look-ups on the script image: sections, lines, keys, dotted names, fields, numbers.
#include <cstring>

#include "installer/script_reader.h"

namespace installer {

namespace {

const ScriptImage* g_default_script = nullptr;

// Names compare with bit 5 set on both bytes, which makes ASCII letters of either case equal.
bool SameFolded(char a, char b) { return (a | 0x20) == (b | 0x20); }

bool IsValueBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsFieldSeparator(char c) { return c == ',' || c == '='; }

// Writes at most out.size() - 1 bytes and a NUL; `text` may lie inside `out` ahead of the
// writing position.
struct OutputText {
    std::span<char> out;
    size_t length = 0;

    void put(char c) {
        if (length + 1 < out.size()) out[length++] = c;
    }
    void finish() {
        if (!out.empty()) out[length] = '\0';
    }
    void trim(bool quotes_too) {
        while (length > 0 && (IsValueBlank(out[length - 1]) || (quotes_too && out[length - 1] == '"')))
            --length;
    }
};

void Clear(std::span<char> out) {
    if (!out.empty()) out[0] = '\0';
}

// Bytes of the line that match `name` case-folded over the name's length; nullptr otherwise.
const char* MatchName(const char* line, const char* name) {
    for (; *name != '\0'; ++line, ++name)
        if (*line == '\0' || *line == kEndMark || !SameFolded(*line, *name)) return nullptr;
    return line;
}

}  // namespace

const ScriptImage* DefaultScript() { return g_default_script; }
void SetDefaultScript(const ScriptImage* image) { g_default_script = image; }

LinePosition FindSection(const ScriptImage* image, const char* section) {
    if (image == nullptr) image = DefaultScript();
    if (image == nullptr || section == nullptr || image->bytes.empty()) return nullptr;
    const char* scan = image->bytes.data();
    const char* end = scan + image->bytes.size();
    while (scan < end && *scan != kEndMark) {
        const char* behind = *scan == '[' ? MatchName(scan + 1, section) : nullptr;
        const bool matched = behind != nullptr && *behind == ']';
        while (scan < end && *scan != '\0' && *scan != kEndMark) ++scan;
        while (scan < end && *scan == '\0') ++scan;
        if (matched) {
            // The first header of that name decides; an empty section counts as missing.
            return (scan == end || *scan == '[' || *scan == kEndMark) ? nullptr : scan;
        }
    }
    return nullptr;
}

// The image always ends with NUL NUL kEndMark, so every scan below stops inside it.
LinePosition NextLine(LinePosition line) {
    if (line == nullptr) return nullptr;
    const char* scan = line;
    while (!(scan[0] == '\0' && scan[1] != ' ')) ++scan;
    return scan[1] == '\0' ? nullptr : scan + 1;
}

int LineCount(LinePosition line) {
    int count = 0;
    for (; line != nullptr; line = NextLine(line)) ++count;
    return count;
}

bool FindKey(LinePosition section_start, const char* key, std::span<char> out) {
    Clear(out);
    if (key == nullptr) return false;
    for (LinePosition line = section_start; line != nullptr; line = NextLine(line)) {
        const char* value = MatchName(line, key);
        if (value == nullptr) continue;
        while (IsValueBlank(*value)) ++value;
        if (*value != '=') continue;  // a longer key that starts with this one
        ++value;
        OutputText text{out};
        bool quoted = false, is_list = false;
        for (const char* c = value; *c != '\0'; ++c) {
            if (*c == '"') quoted = !quoted;
            else if (!quoted && IsFieldSeparator(*c)) is_list = true;
        }
        if (!is_list)
            while (IsValueBlank(*value) || *value == '"') ++value;
        for (const char* c = value; *c != '\0'; ++c) text.put(*c);
        if (!is_list) text.trim(true);
        text.finish();
        return true;
    }
    return false;
}

bool FindSectionKey(const ScriptImage* image, const char* section, const char* key,
                    std::span<char> out) {
    Clear(out);
    LinePosition start = FindSection(image, section);
    return start != nullptr && FindKey(start, key, out);
}

bool FindDotted(const char* dotted_name, std::span<char> out) {
    Clear(out);
    if (dotted_name == nullptr) return false;
    const char* dot = std::strrchr(dotted_name, '.');
    if (dot == nullptr) return false;
    const std::string section(dotted_name, size_t(dot - dotted_name));
    return FindSectionKey(nullptr, section.c_str(), dot + 1, out);
}

bool ExtractField(const char* text, int field, std::span<char> out) {
    if (text == nullptr || field < 0) {
        Clear(out);
        return false;
    }
    // The first separator, quoted or not, and whether an odd number of quotes stands ahead.
    const char* first = text;
    bool odd_quotes = false;
    for (; *first != '\0' && !IsFieldSeparator(*first); ++first)
        if (*first == '"') odd_quotes = !odd_quotes;
    const bool key_line = *first == '=';
    if (field == 0 && !key_line) return false;
    const char* scan = (field >= 1 && key_line && !odd_quotes) ? first + 1 : text;

    bool quoted = false;
    for (int skip = field - 1; skip > 0; --skip) {  // pass over the fields ahead
        while (*scan != '\0' && (quoted || !IsFieldSeparator(*scan))) {
            if (*scan == '"') quoted = !quoted;
            ++scan;
        }
        if (*scan == '\0') {
            Clear(out);
            return false;
        }
        ++scan;
    }
    while (IsValueBlank(*scan)) ++scan;
    OutputText result{out};
    for (; *scan != '\0' && (quoted || !IsFieldSeparator(*scan)); ++scan) {
        if (*scan == '"') quoted = !quoted;
        else result.put(*scan);
    }
    result.trim(true);
    result.finish();
    return true;
}

int32_t DecimalValue(const char* text) {
    uint32_t value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    return int32_t(value);
}

}  // namespace installer
