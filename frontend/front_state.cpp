#include "frontend/front_state.h"

namespace frontend {

using namespace win;

// Built on the first call and kept until the program ends, so every caller shares this one record.
FrontState& front() {
    static FrontState state;
    return state;
}

int control_of(HWND hwnd) {
    // Without this test, a null handle would match controls not yet created, whose slots are still
    // null.
    if (!hwnd) return -1;
    const auto& controls = front().controls;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == hwnd) return int(i);
    return -1;
}

void enable_menu_command(int id, bool enabled) {
    const UINT state = enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED;
    if (HMENU menu = GetMenu(front().main_window))
        EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | state);
}

}  // namespace frontend
