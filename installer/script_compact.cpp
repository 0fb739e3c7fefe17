// Reducing the install script to its image in one pass (no platform calls: the fuzz harness
// builds this file on its own).
#include "installer/script_reader.h"

namespace installer {

namespace {

bool is_comment_end(char c) { return c == '\n' || c == '\r' || c == '\0' || c == kEndMark; }
bool is_line_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void compact_script(std::span<const char> file, ScriptImage* image) {
    std::vector<char>& out = image->bytes;
    out.clear();
    out.reserve(file.size() + 3);
    size_t next = 0;
    // The file's last byte is never handled: taking it ends the compacting.
    auto take = [&](char* c) {
        if (next + 1 >= file.size()) return false;
        *c = file[next++];
        return true;
    };
    bool quoting = false;
    char c;
    bool more = take(&c);
    while (more) {
        if (c == ';') {  // a comment, also between quotes: up to the end of the line
            do more = take(&c);
            while (more && !is_comment_end(c));
            continue;
        }
        if (c == '\n') {
            do more = take(&c);
            while (more && is_line_blank(c));
            if (!more) break;
            if (c != ';') out.push_back('\0');  // the end of the line before
            if (c == '[') out.push_back('\0');  // an empty string ahead of a section
            quoting = false;
            continue;
        }
        if (c == '"') quoting = !quoting;
        if (c != '\r' && ((c != ' ' && c != '\t') || quoting)) out.push_back(c);
        more = take(&c);
    }
    out.insert(out.end(), {'\0', '\0', kEndMark});
}

}  // namespace installer
