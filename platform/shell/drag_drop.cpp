// Files dropped on a window from other programs (a file manager, a desktop): each drop becomes
// WM_DROPFILES with a handle that holds the paths until DragFinish.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "user/window_store.h"

struct win::HDROP__ {
    std::vector<std::string> files;
};

namespace win {

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (HWND__* w = user::find(hwnd)) w->accepts_files = accept != FALSE;
}

UINT DragQueryFile(HDROP drop, UINT index, char* file, UINT size) {
    if (!drop) return 0;
    if (index == 0xFFFFFFFFu) return UINT(drop->files.size());
    if (index >= drop->files.size()) return 0;
    const std::string& path = drop->files[index];
    if (!file) return UINT(path.size());
    if (size == 0) return 0;
    const size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(file, path.data(), n);
    file[n] = '\0';
    return UINT(n);
}

void DragFinish(HDROP drop) { delete drop; }

namespace user {

void drop_file(HWND top, const std::string& path) {
    HWND__* w = find(top);
    // A window under a modal dialog takes no input, drops included.
    if (!w || !w->accepts_files || (w->style & WS_DISABLED) || path.empty()) return;
    auto* drop = new HDROP__{{path}};
    post(top, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0, true);
}

}  // namespace user
}  // namespace win
