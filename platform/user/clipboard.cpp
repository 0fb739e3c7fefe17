// The clipboard's text, held by the backend (the desktop's clipboard on a display).
#include "user/user.h"
#include "user/window_store.h"

namespace win {

using namespace user;

BOOL SetClipboardText(const char* text) {
    if (!state().backend) return FALSE;
    state().backend->set_clipboard(text ? text : "");
    return TRUE;
}

std::string GetClipboardText() {
    return state().backend ? state().backend->clipboard() : std::string();
}

}  // namespace win
