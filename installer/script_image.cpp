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

// Tests existence by opening with OF_EXIST; no handle stays open.
bool file_exists(const std::string& path) {
    win::OFSTRUCT info;
    return win::OpenFile(path.c_str(), &info, win::OF_EXIST) != win::HFILE_ERROR;
}

// The directories of $PATH in order, each joined with `name`; the first that `accept`s wins.
template <typename Accept>
std::string search_path(const char* name, Accept accept) {
    // A missing PATH counts as empty, so nothing is searched. Entries are split at ':' and empty
    // ones skipped; with PATH "/bin::/usr/bin" it tries /bin/name and then /usr/bin/name.
    const char* variable = std::getenv("PATH");
    std::string_view path = variable != nullptr ? variable : "";
    while (!path.empty()) {
        const size_t colon = path.find(':');
        const std::string dir(path.substr(0, colon));
        if (!dir.empty()) {
            std::string candidate = join_path(dir, name);
            if (accept(candidate)) return candidate;
        }
        // The last entry has no colon after it, so the loop stops after trying it.
        if (colon == std::string_view::npos) break;
        path.remove_prefix(colon + 1);
    }
    return {};
}

// Reads a whole open file through a piece buffer; false when a read fails.
bool read_whole(int file, std::vector<char>* contents) {
    // Seeking to the end (origin 2) gives the length and seeking back to the start (origin 0) must
    // return 0; a failure in either gives up.
    const long length = win::_llseek(file, 0, 2);
    if (length < 0 || win::_llseek(file, 0, 0) != 0) return false;
    contents->assign(size_t(length), '\0');
    size_t taken = 0;
    while (taken < contents->size()) {
        // Reads in pieces of at most kReadPieceBytes: a 2500-byte file takes 1024, 1024 and 452.
        const win::UINT want = win::UINT(std::min(kReadPieceBytes, contents->size() - taken));
        const win::UINT got = win::_lread(file, contents->data() + taken, want);
        if (got == win::UINT(-1)) return false;
        if (got == 0) break;  // the file became shorter: keep what it had
        taken += got;
    }
    // Drops the unread tail when the file became shorter during the reads.
    contents->resize(taken);
    return true;
}

// The path itself, then <installation dir>/system/<name>, <installation dir>/<name>, $PATH.
int open_script(const char* path, const char* installation_dir) {
    // Each attempt stores its handle in `file`, so a successful attempt leaves its handle there
    // and a failed one leaves HFILE_ERROR.
    int file = win::HFILE_ERROR;
    auto opens = [&file](const std::string& candidate) {
        file = win::_lopen(candidate.c_str(), win::OF_READ);
        return file != win::HFILE_ERROR;
    };
    if (opens(path)) return file;
    // The fallbacks use only the final component of the given path.
    const std::string name = final_component(path);
    const std::string dir = installation_dir != nullptr ? installation_dir : "";
    if (!dir.empty() &&
        (opens(join_path(join_path(dir, "system"), name)) || opens(join_path(dir, name))))
        return file;
    // The search's returned path is not needed, since the handle is already in `file`; with no
    // PATH entries `file` keeps the earlier failure.
    search_path(name.c_str(), opens);
    return file;
}

}  // namespace

std::string locate_script(const char* file_name) {
    // The current directory comes first, then the Windows directory, the program directory and
    // PATH; the first existing file wins.
    std::string current = join_path(win::CurrentDirectory(), file_name);
    if (file_exists(current)) return current;
    char system_dir[win::MAX_PATH_LEN + 1];
    win::GetWindowsDirectory(system_dir, sizeof system_dir);
    for (const std::string& dir : {std::string(system_dir), win::GetProgramDirectory()}) {
        std::string candidate = join_path(dir, file_name);
        // A directory that came back empty is skipped.
        if (!dir.empty() && file_exists(candidate)) return candidate;
    }
    return search_path(file_name, file_exists);
}

const ScriptImage* load_script(const char* path, const char* installation_dir) {
    // Images are owned here and never freed, so returned pointers and the default script stay
    // valid until exit; each call loads a new image, even for a path already loaded.
    static std::vector<std::unique_ptr<ScriptImage>> loaded;  // live until the program ends
    if (path == nullptr) return nullptr;
    const int file = open_script(path, installation_dir);
    if (file == win::HFILE_ERROR) return nullptr;
    std::vector<char> contents;
    const bool read = read_whole(file, &contents);
    // Closed before the read result is checked, so the handle is released on both outcomes.
    win::_lclose(file);
    if (!read) return nullptr;
    auto image = std::make_unique<ScriptImage>();
    compact_script(contents, image.get());
    loaded.push_back(std::move(image));
    // The default is set only while none is set, so the first load wins; after
    // set_default_script(nullptr) the next load becomes the default.
    if (default_script() == nullptr) set_default_script(loaded.back().get());
    return loaded.back().get();
}

}  // namespace installer
