// Finding the install script and reading it whole.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "installer/copy_paths.h"
#include "installer/script_reader.h"
#include "platform/kernel/kernel.h"

namespace installer {

namespace {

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

// The path itself, then <installation dir>/system/<name>, <installation dir>/<name>, $PATH.
int OpenScript(const char* path, const char* installation_dir) {
    int file = win::HFILE_ERROR;
    auto opens = [&file](const std::string& candidate) {
        file = win::_lopen(candidate.c_str(), win::OF_READ);
        return file != win::HFILE_ERROR;
    };
    if (opens(path)) return file;
    const std::string name = FinalComponent(path);
    const std::string dir = installation_dir != nullptr ? installation_dir : "";
    if (!dir.empty() && (opens(JoinPath(JoinPath(dir, "system"), name)) || opens(JoinPath(dir, name))))
        return file;
    SearchPath(name.c_str(), opens);
    return file;
}

}  // namespace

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
    if (DefaultScript() == nullptr) SetDefaultScript(loaded.back().get());
    return loaded.back().get();
}

}  // namespace installer
