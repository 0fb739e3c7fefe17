// Program groups as desktop menu folders: the ".directory" file, the items' ".desktop" entries,
// the merged menu file and the manifest of what was made. Every file is written atomically.
#include <unistd.h>
#include <cstdint>
#include <cstdio>

#include "kernel/ascii_text.h"
#include "kernel/file_io.h"
#include "kernel/program_start.h"
#include "shell/progman_groups.h"

namespace win::detail {

namespace {

// [SECTION] Names

bool ValidGroupName(const std::string& name) {
    if (name.empty() || name.size() > MAX_GROUP_NAME) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string FileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// [SECTION] Desktop entry values

// Valid UTF-8 kept, every other byte and control character becomes '?'.
std::string CleanText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid || (length == 1 && (c < 0x20 || c == 0x7F))) {
            out += '?';
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// The general string escapes of desktop entries.
std::string EscapeValue(std::string_view text) {
    std::string out;
    for (char c : CleanText(text)) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One Exec argument: quoted when it holds a reserved character, '%' doubled.
std::string QuoteExecArgument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    const bool quote =
        argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    if (quote) out += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

bool IsExecutable(const std::string& path) {
    return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

CommandLine SplitItemCommand(std::string_view command_line) {
    // The installer joins directory and file name as plain text: a whole line that names a
    // file is the program, even with blanks in it.
    std::string whole(command_line);
    while (!whole.empty() && (whole.back() == ' ' || whole.back() == '\t')) whole.pop_back();
    if (IsRegularFile(whole)) return CommandLine{whole, {}};
    return SplitCommandLine(command_line);
}

std::string ItemTitle(const std::string& title, const std::string& program) {
    if (!title.empty()) return title;
    std::string name = FileNameOf(program);
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

// [SECTION] Manifest: "group=<name>" then "file=<path>" per file made.

struct Manifest {
    std::string group;
    std::vector<std::string> files;
};

std::string ManifestPath(const MenuPlaces& places, const std::string& name) {
    return JoinPath(places.manifests, GroupFileStem(name) + ".manifest");
}

bool ReadManifest(const MenuPlaces& places, const std::string& name, Manifest* manifest) {
    std::string text;
    if (ReadSmallFile(ManifestPath(places, name), &text) != ReadResult::ok) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.substr(0, 6) == "group=")
            manifest->group = line.substr(6);
        else if (line.substr(0, 5) == "file=")
            manifest->files.emplace_back(line.substr(5));
        start = end + 1;
    }
    return SameTextCaseBlind(manifest->group, name);
}

bool WriteManifest(const MenuPlaces& places, const Manifest& manifest) {
    std::string text = "# Files made for a program group; removing the group removes them.\n";
    text += "group=" + manifest.group + "\n";
    for (const std::string& file : manifest.files) text += "file=" + file + "\n";
    return WriteFileAtomically(ManifestPath(places, manifest.group), text);
}

// Only files the service makes may be removed: in one of its folders, with its prefix.
bool IsOurFile(const MenuPlaces& places, const std::string& path) {
    const std::string folder = ParentDirectory(path);
    return (folder == places.applications || folder == places.directories ||
            folder == places.menus) &&
           FileNameOf(path).rfind("tervix-", 0) == 0 && path.find("/../") == std::string::npos;
}

// [SECTION] Files

std::string XmlEscape(std::string_view text) {
    std::string out;
    for (char c : CleanText(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool WriteMenuFile(const MenuPlaces& places, const Manifest& manifest) {
    const std::string stem = GroupFileStem(manifest.group);
    std::string text =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n";
    text += "    <Name>" + XmlEscape(manifest.group) + "</Name>\n";
    text += "    <Directory>" + stem + ".directory</Directory>\n    <Include>\n";
    for (const std::string& file : manifest.files)
        if (ParentDirectory(file) == places.applications)
            text += "      <Filename>" + XmlEscape(FileNameOf(file)) + "</Filename>\n";
    text += "    </Include>\n  </Menu>\n</Menu>\n";
    return WriteFileAtomically(JoinPath(places.menus, stem + ".menu"), text);
}

// [SECTION] A program's own desktop keys
//
// A program may bring the keys that tell the desktop what it is in a desktop entry beside it,
// named after it ("tervix.desktop" beside "tervix"): its comment, categories, the file types it
// opens and its search words go into the entry made for it, and a file argument in its Exec
// (%f and the like) is passed on.

inline constexpr size_t kMaxOwnEntryBytes = size_t(64) * 1024;
constexpr std::string_view kOwnKeys[] = {"Comment", "GenericName", "Categories", "MimeType",
                                         "Keywords"};

struct OwnKeys {
    std::string lines;      // "Key=value\n" for each key taken
    std::string file_code;  // the Exec's file argument ("%f", "%F", "%u", "%U"), if any
};

// The keys of the [Desktop Entry] group of `text` that the entry made takes over.
OwnKeys ParseOwnKeys(std::string_view text) {
    OwnKeys keys;
    bool in_entry = false;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!in_entry || equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "Exec") {
            for (std::string_view code : {"%f", "%F", "%u", "%U"})
                if (value.find(code) != std::string_view::npos) keys.file_code = code;
            continue;
        }
        for (std::string_view own : kOwnKeys)
            if (key == own) keys.lines += std::string(key) + "=" + CleanText(value) + "\n";
    }
    return keys;
}

OwnKeys ProgramOwnKeys(const std::string& program) {
    std::string text;
    if (program.empty() || program[0] != '/' || IsDocument(program) ||
        ReadSmallFile(program + ".desktop", &text, kMaxOwnEntryBytes) != ReadResult::ok)
        return {};
    return ParseOwnKeys(text);
}

std::string DesktopEntry(const std::string& command_line, const std::string& title,
                         const std::string& icon_path) {
    const CommandLine command = SplitItemCommand(command_line);
    const OwnKeys own = ProgramOwnKeys(command.program);
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EscapeValue(ItemTitle(title, command.program)) + "\n";
    text += own.lines;
    std::string exec = DesktopExecValue(command_line);
    if (!own.file_code.empty() && command.argument.empty()) exec += " " + own.file_code;
    text += "Exec=" + exec + "\n";
    const std::string folder = ParentDirectory(command.program);
    if (!command.program.empty() && command.program[0] == '/' && !folder.empty())
        text += "Path=" + EscapeValue(folder) + "\n";
    if (!icon_path.empty() && icon_path[0] == '/' && IsRegularFile(icon_path))
        text += "Icon=" + EscapeValue(icon_path) + "\n";
    text += "Terminal=false\n";
    return text;
}

}  // namespace

std::string GroupFileStem(std::string_view group_name) {
    std::string slug;
    for (char c : AsciiLower(group_name)) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep)
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
        if (slug.size() >= 40) break;
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", TextHash(AsciiLower(group_name)));
    return "tervix-" + (slug.empty() ? std::string("group") : slug) + "-" + hash;
}

// The installation folder may not have been made yet: then the name decides.
bool IsDocument(const std::string& path) {
    if (IsRegularFile(path)) return !IsExecutable(path);
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

std::string DesktopExecValue(std::string_view command_line) {
    const CommandLine command = SplitItemCommand(command_line);
    std::vector<std::string> argv;
    if (IsDocument(command.program)) argv.push_back("xdg-open");
    argv.push_back(command.program);
    if (!command.argument.empty()) argv.push_back(command.argument);
    std::string exec;
    for (const std::string& argument : argv) {
        if (!exec.empty()) exec += ' ';
        exec += QuoteExecArgument(argument);
    }
    return EscapeValue(exec);
}

bool MenuGroupExists(const MenuPlaces& places, const std::string& name) {
    Manifest manifest;
    return ValidGroupName(name) && ReadManifest(places, name, &manifest);
}

bool CreateMenuGroup(const MenuPlaces& places, const std::string& name) {
    if (!ValidGroupName(name)) return false;
    if (MenuGroupExists(places, name)) return true;
    for (const std::string* dir :
         {&places.applications, &places.directories, &places.menus, &places.manifests})
        if (!MakeDirectories(*dir)) return false;
    const std::string stem = GroupFileStem(name);
    Manifest manifest{name,
                      {JoinPath(places.directories, stem + ".directory"),
                       JoinPath(places.menus, stem + ".menu")}};
    const std::string directory_entry =
        "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EscapeValue(name) + "\n";
    return WriteManifest(places, manifest) &&
           WriteFileAtomically(manifest.files[0], directory_entry) &&
           WriteMenuFile(places, manifest);
}

bool AddMenuItem(const MenuPlaces& places, const std::string& group,
                 const std::string& command_line, const std::string& title,
                 const std::string& icon_path) {
    Manifest manifest;
    if (!ReadManifest(places, group, &manifest) || manifest.files.size() >= MAX_GROUP_ITEMS + 2)
        return false;
    std::string path;
    for (size_t number = manifest.files.size() - 1;; ++number) {  // never over a file not ours
        path = JoinPath(places.applications,
                        GroupFileStem(group) + "-" + std::to_string(number) + ".desktop");
        if (::access(path.c_str(), F_OK) != 0) break;
    }
    manifest.files.push_back(path);
    // The manifest first: a failure later leaves no file that deletion would miss.
    return WriteManifest(places, manifest) &&
           WriteFileAtomically(path, DesktopEntry(command_line, title, icon_path)) &&
           WriteMenuFile(places, manifest);
}

bool DeleteMenuGroup(const MenuPlaces& places, const std::string& name) {
    Manifest manifest;
    if (!ValidGroupName(name) || !ReadManifest(places, name, &manifest)) return false;
    for (const std::string& file : manifest.files)
        if (IsOurFile(places, file)) ::unlink(file.c_str());
    return ::unlink(ManifestPath(places, name).c_str()) == 0;
}

}  // namespace win::detail
