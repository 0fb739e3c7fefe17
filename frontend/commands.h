// The main window's commands: menu items, buttons, style buttons, numeric field notifications
// and the letter keys all arrive here as command IDs.
#pragma once

#include <string_view>

#include "frontend/front_state.h"

namespace frontend {

// Handles command `id` with notification `code`. Returns false for an ID that is not ours (the
// caller then does default processing); otherwise `*result` is the window procedure's result.
bool dispatch_command(int id, int code, win::LRESULT* result);

// The message that stops Generate, or an empty text when the job may run.
std::string_view generate_check(const FrontState& state);
void generate();

// A numeric field got (EN_SETFOCUS) or lost (EN_KILLFOCUS) the focus.
void numeric_field_notification(int field, int code);
// Writes each numeric field's setting into it (at start: the fields are created empty).
void show_field_values();
void choose_output_style(int style_button);
// An item of one of the Options menu's groups: checked alone in its group and taken into the
// settings (Oversample is also written to the settings file).
void choose_option(int id);
// Checks the Options menu's items as the settings have them (at start).
void show_picture_options();

}  // namespace frontend
