// Finding the install script and reducing it to its image in one pass.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "installer/copy_paths.h"
#include "installer/script_reader.h"
#include "platform/kernel/kernel.h"

namespace installer {

namespace {

const ScriptImage* g_default_script = nullptr;

bool IsCommentEnd(char c) { return c == '\n' || c == '\r' || c == '\0' || c == kEndMark; }
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool FileExists(const std::string& path) {
    win::OFSTRUCT info;
    return win::OpenFile(path.c_str(), &info, win::OF_EXIST) != win::HFILE_ERROR;
}

// The directories of $PATH in order, each joined with `name`; the first that `accept`s wins.
template <typename Accept>
std::string SearchPath(const char* name, Accept accept) {
    const char* variable = std::getenv("PATH");
    std::string_view path = variable != nullptr ? variable : "";
    while (!path.empty()) {
        const size_t colon = path.find(':');
        const std::string dir(path.substr(0, colon));
        if (!dir.empty()) {
            std::string candidate = JoinPath(dir, name);
            if (accept(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return {};
}

// Reads a whole open file through a piece buffer; false when a read fails.
bool ReadWhole(int file, std::vector<char>* contents) {
    const long length = win::_llseek(file, 0, 2);
    if (length < 0 || win::_llseek(file, 0, 0) != 0) return false;
    contents->assign(size_t(length), '\0');
    size_t taken = 0;
    while (taken < contents->size()) {
        const win::UINT want = win::UINT(std::min(kReadPieceBytes, contents->size() - taken));
        const win::UINT got = win::_lread(file, contents->data() + taken, want);
        if (got == win::UINT(-1)) return false;
        if (got == 0) break;  // the file became shorter: keep what it had
        taken += got;
    }
    contents->resize(taken);
    return true;
}

int OpenScript(const char* path, const char* installation_dir) {
    int file = win::_lopen(path, win::OF_READ);
    if (file != win::HFILE_ERROR) return file;
    const std::string name = FinalComponent(path);
    const std::string dir = installation_dir != nullptr ? installation_dir : "";
    for (const std::string& candidate :
         {JoinPath(JoinPath(dir, "system"), name.c_str()), JoinPath(dir, name.c_str())}) {
        if (dir.empty()) break;
        file = win::_lopen(candidate.c_str(), win::OF_READ);
        if (file != win::HFILE_ERROR) return file;
    }
    SearchPath(name.c_str(), [&file](const std::string& candidate) {
        file = win::_lopen(candidate.c_str(), win::OF_READ);
        return file != win::HFILE_ERROR;
    });
    return file;
}

}  // namespace

void CompactScript(std::span<const char> file, ScriptImage* image) {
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
            while (more && !IsCommentEnd(c));
            continue;
        }
        if (c == '\n') {
            do more = take(&c);
            while (more && IsLineBlank(c));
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

std::string LocateScript(const char* file_name) {
    const std::string current = JoinPath(win::CurrentDirectory(), file_name);
    if (FileExists(current)) return current;
    char system_dir[win::MAX_PATH_LEN + 1];
    win::GetWindowsDirectory(system_dir, sizeof system_dir);
    for (const std::string& dir : {std::string(system_dir), win::GetProgramDirectory()}) {
        const std::string candidate = JoinPath(dir, file_name);
        if (!dir.empty() && FileExists(candidate)) return candidate;
    }
    return SearchPath(file_name, FileExists);
}

const ScriptImage* LoadScript(const char* path, const char* installation_dir) {
    static std::vector<std::unique_ptr<ScriptImage>> loaded;  // live until the program ends
    if (path == nullptr) return nullptr;
    const int file = OpenScript(path, installation_dir);
    if (file == win::HFILE_ERROR) return nullptr;
    std::vector<char> contents;
    const bool read = ReadWhole(file, &contents);
    win::_lclose(file);
    if (!read) return nullptr;
    auto image = std::make_unique<ScriptImage>();
    CompactScript(contents, image.get());
    loaded.push_back(std::move(image));
    if (g_default_script == nullptr) g_default_script = loaded.back().get();
    return loaded.back().get();
}

const ScriptImage* DefaultScript() { return g_default_script; }
void SetDefaultScript(const ScriptImage* image) { g_default_script = image; }

}  // namespace installer
