#include "frontend/front_state.h"

namespace frontend {

FrontState& front() {
    static FrontState state;
    return state;
}

int control_of(HWND hwnd) {
    if (!hwnd) return -1;
    const auto& controls = front().controls;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == hwnd) return int(i);
    return -1;
}

}  // namespace frontend
