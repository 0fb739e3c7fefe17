// The destination dialog (template 11), the destination's checks and the space check.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/common_look.h"
#include "installer/copy_engine.h"
#include "installer/copy_paths.h"
#include "installer/installer_flow.h"
#include "installer/installer_state.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

namespace {

namespace fs = std::filesystem;

constexpr int kPanel = 201, kDirectoryField = 200;

// A default of "~/..." is shown in the user's home directory.
std::string default_directory() {
    std::array<char, kPathBufferSize> directory;
    char key[kSharedTextSize];
    find_dotted(load_text(kTextDefaultDirKey, key), directory);
    return home_expanded(directory.data());
}

// The folders of `path` that do not exist yet, nearest the root first; false when an existing
// part of it is no folder.
bool missing_folders(const fs::path& path, std::vector<fs::path>* missing) {
    fs::path at = path.lexically_normal();
    if (at.has_filename() == false) at = at.parent_path();
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
        if (errno == ENOTDIR) return false;
        missing->insert(missing->begin(), at);
        if (at == at.root_path() || at.parent_path() == at) return false;
        at = at.parent_path();
    }
}

// Makes the missing folders and a file in the last one, then removes all it made.
bool can_make_and_write(const fs::path& directory, const std::vector<fs::path>& missing) {
    size_t made = 0;
    bool written = true;
    for (; made < missing.size(); ++made) {
        if (::mkdir(missing[made].c_str(), 0755) != 0) {
            written = false;
            break;
        }
    }
    if (written) {
        std::string probe = (directory / ".tervix-install-XXXXXX").string();
        const int fd = ::mkstemp(probe.data());
        written = fd >= 0 && ::write(fd, "x", 1) == 1;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    while (made > 0) ::rmdir(missing[--made].c_str());
    return written;
}

void show_default_directory(HWND dialog) {
    SetDlgItemText(dialog, kDirectoryField, default_directory().c_str());
    HWND field = GetDlgItem(dialog, kDirectoryField);
    SetFocus(field);
    const int length = GetWindowTextLength(field);
    SendMessage(field, EM_SETSEL, WPARAM(length), LPARAM(length));
}

}  // namespace

std::string home_expanded(const std::string& directory) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/' && (directory == "~" || directory.starts_with("~/")))
        return std::string(home) + directory.substr(1);
    return directory;
}

TextId destination_problem(const std::string& installation_dir) {
    const fs::path directory(installation_dir);
    if (!directory.is_absolute()) return kTextNotFullPath;
    std::vector<fs::path> missing;
    if (!missing_folders(directory, &missing)) return kTextUnderFile;
    // Copying makes the installation folder itself, not the folders above it.
    if (missing.size() > 1) return kTextCannotWrite;
    return can_make_and_write(directory, missing) ? TextId(0) : kTextCannotWrite;
}

bool space_check_passes(const char* installation_dir) {
    std::array<char, kSharedTextSize> value;
    char key[kSharedTextSize];
    find_dotted(load_text(kTextSpaceKey, key), value);
    const int64_t needed = decimal_value(value.data());
    // -1: not an absolute path, or the file system tells nothing; only a known shortage fails.
    const int64_t free_bytes = FreeSpace(installation_dir);
    if (free_bytes < 0) return installation_dir[0] == '/';
    return needed <= free_bytes;
}

BOOL WSINSTALLDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL result = FALSE;
    if (handle_common_look(dialog, message, wParam, lParam, kPanel, kDirectoryField, 4, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        center_dialog(dialog);
        show_default_directory(dialog);
        return FALSE;  // the focus is placed
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            std::array<char, kPathBufferSize> directory;
            GetDlgItemText(dialog, kDirectoryField, directory.data(), int(directory.size()));
            install_directories().installation = home_expanded(directory.data());
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            if (confirm(kTextExitConfirm)) EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOMMAND: return (wParam & 0xFFF0) == SC_TASKLIST ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace installer
