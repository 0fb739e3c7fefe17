// Making the main window match a newly chosen output style: check marks, the class icon (the
// minimised window shows it), the framed icon, which file buttons are usable, what the colour and
// background boxes show, the View menu's background item and which numeric fields are active.
#pragma once

#include <cstdint>

#include "frontend/front_state.h"

namespace frontend {

// The style button of an output style (1, 2, 4, 8); the Black & White button for anything else.
int style_button_of(int16_t style);
// The style icon of an output style (by its button).
win::HICON style_icon_of(int16_t style);

void apply_style_update(int16_t style, win::HICON icon);

}  // namespace frontend
