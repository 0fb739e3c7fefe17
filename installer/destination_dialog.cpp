// The destination dialog (template 11) and the space check.
#include <array>
#include <cstdlib>
#include <string>

#include "installer/common_look.h"
#include "installer/copy_engine.h"
#include "installer/copy_paths.h"
#include "installer/installer_flow.h"
#include "installer/installer_state.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

namespace {

constexpr int kPanel = 201, kDirectoryField = 200;

// A default of "~/..." is shown in the user's home directory.
std::string default_directory() {
    std::array<char, kPathBufferSize> directory;
    char key[kSharedTextSize];
    find_dotted(load_text(kTextDefaultDirKey, key), directory);
    std::string text = directory.data();
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/' && (text == "~" || text.starts_with("~/")))
        return std::string(home) + text.substr(1);
    return text;
}

void show_default_directory(HWND dialog) {
    SetDlgItemText(dialog, kDirectoryField, default_directory().c_str());
    HWND field = GetDlgItem(dialog, kDirectoryField);
    SetFocus(field);
    const int length = GetWindowTextLength(field);
    SendMessage(field, EM_SETSEL, WPARAM(length), LPARAM(length));
}

}  // namespace

bool space_check_passes(const char* installation_dir) {
    std::array<char, kSharedTextSize> value;
    char key[kSharedTextSize];
    find_dotted(load_text(kTextSpaceKey, key), value);
    const int64_t needed = decimal_value(value.data());
    const int64_t free_bytes = FreeSpace(installation_dir);  // -1: not an absolute path
    return free_bytes >= 0 && needed <= free_bytes;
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
            install_directories().installation = directory.data();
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
