// Look-ups on the script image: sections, lines, keys, dotted names, fields, numbers.
#include <cstring>

#include "installer/script_reader.h"

namespace installer {

namespace {

const ScriptImage* g_default_script = nullptr;

// Names compare with bit 5 set on both bytes, which makes ASCII letters of either case equal.
bool same_folded(char a, char b) { return (a | 0x20) == (b | 0x20); }

bool is_value_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_field_separator(char c) { return c == ',' || c == '='; }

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
        while (length > 0 &&
               (is_value_blank(out[length - 1]) || (quotes_too && out[length - 1] == '"')))
            --length;
    }
};

void clear_buffer(std::span<char> out) {
    if (!out.empty()) out[0] = '\0';
}

// Bytes of the line that match `name` case-folded over the name's length; nullptr otherwise.
const char* match_name(const char* line, const char* name) {
    for (; *name != '\0'; ++line, ++name)
        if (*line == '\0' || *line == kEndMark || !same_folded(*line, *name)) return nullptr;
    return line;
}

}  // namespace

const ScriptImage* default_script() { return g_default_script; }
void set_default_script(const ScriptImage* image) { g_default_script = image; }

LinePosition find_section(const ScriptImage* image, const char* section) {
    if (image == nullptr) image = default_script();
    if (image == nullptr || section == nullptr || image->bytes.empty()) return nullptr;
    const char* scan = image->bytes.data();
    const char* end = scan + image->bytes.size();
    while (scan < end && *scan != kEndMark) {
        const char* behind = *scan == '[' ? match_name(scan + 1, section) : nullptr;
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
LinePosition next_line(LinePosition line) {
    if (line == nullptr) return nullptr;
    const char* scan = line;
    while (!(scan[0] == '\0' && scan[1] != ' ')) ++scan;
    return scan[1] == '\0' ? nullptr : scan + 1;
}

int line_count(LinePosition line) {
    int count = 0;
    for (; line != nullptr; line = next_line(line)) ++count;
    return count;
}

bool find_key(LinePosition section_start, const char* key, std::span<char> out) {
    clear_buffer(out);
    if (key == nullptr) return false;
    for (LinePosition line = section_start; line != nullptr; line = next_line(line)) {
        const char* value = match_name(line, key);
        if (value == nullptr) continue;
        while (is_value_blank(*value)) ++value;
        if (*value != '=') continue;  // a longer key that starts with this one
        ++value;
        OutputText text{out};
        bool quoted = false, is_list = false;
        for (const char* c = value; *c != '\0'; ++c) {
            if (*c == '"')
                quoted = !quoted;
            else if (!quoted && is_field_separator(*c))
                is_list = true;
        }
        if (!is_list)
            while (is_value_blank(*value) || *value == '"') ++value;
        for (const char* c = value; *c != '\0'; ++c) text.put(*c);
        if (!is_list) text.trim(true);
        text.finish();
        return true;
    }
    return false;
}

bool find_section_key(const ScriptImage* image, const char* section, const char* key,
                      std::span<char> out) {
    clear_buffer(out);
    LinePosition start = find_section(image, section);
    return start != nullptr && find_key(start, key, out);
}

bool find_dotted(const char* dotted_name, std::span<char> out) {
    clear_buffer(out);
    if (dotted_name == nullptr) return false;
    const char* dot = std::strrchr(dotted_name, '.');
    if (dot == nullptr) return false;
    const std::string section(dotted_name, size_t(dot - dotted_name));
    return find_section_key(nullptr, section.c_str(), dot + 1, out);
}

bool extract_field(const char* text, int field, std::span<char> out) {
    if (text == nullptr || field < 0) {
        clear_buffer(out);
        return false;
    }
    // The first separator, quoted or not, and whether an odd number of quotes stands ahead.
    const char* first = text;
    bool odd_quotes = false;
    for (; *first != '\0' && !is_field_separator(*first); ++first)
        if (*first == '"') odd_quotes = !odd_quotes;
    const bool key_line = *first == '=';
    if (field == 0 && !key_line) return false;
    const char* scan = (field >= 1 && key_line && !odd_quotes) ? first + 1 : text;

    bool quoted = false;
    for (int skip = field - 1; skip > 0; --skip) {  // pass over the fields ahead
        while (*scan != '\0' && (quoted || !is_field_separator(*scan))) {
            if (*scan == '"') quoted = !quoted;
            ++scan;
        }
        if (*scan == '\0') {
            clear_buffer(out);
            return false;
        }
        ++scan;
    }
    while (is_value_blank(*scan)) ++scan;
    OutputText result{out};
    for (; *scan != '\0' && (quoted || !is_field_separator(*scan)); ++scan) {
        if (*scan == '"')
            quoted = !quoted;
        else
            result.put(*scan);
    }
    result.trim(true);
    result.finish();
    return true;
}

int32_t decimal_value(const char* text) {
    uint32_t value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    return int32_t(value);
}

}  // namespace installer
