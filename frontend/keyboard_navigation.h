// Keyboard navigation between the main window's controls. The main window is not a dialog, so
// all fifteen controls share one replacement window procedure that moves the focus with Tab and
// Shift+Tab along fixed tables, steps between the style buttons with the arrow keys, turns seven
// letters into commands and ignores clicks into inactive numeric fields.
#pragma once

#include "frontend/front_state.h"

namespace frontend {

enum class Condition : uint8_t { Always, Enabled, Qualifies };
enum class Otherwise : uint8_t { NoMove, Beep, StyleButton };

struct TabStep {
    int target;  // a Control
    Condition condition;
};
struct TabRule {
    std::array<TabStep, 5> steps;
    int count;
    Otherwise otherwise;  // when no step's condition holds
};

// The state the tables look at, so they can be exercised without windows.
struct NavigationState {
    std::array<bool, kControlCount> enabled{};
    std::array<bool, kFieldCount> field_active{};
    int16_t output_style = 1;
};

// Where Tab (or Shift+Tab) moves from `from`: a control, or -1 for no move; `*beep` tells
// whether the warning beep sounds.
int tab_target(int from, bool backward, const NavigationState& state, bool* beep);
// Where an arrow key moves from a style button (Left/Down step down the list, Up/Right up).
int arrow_target(int from, bool down, const NavigationState& state);
// The command of a letter key; 0 for a letter of the table that means nothing now (C outside
// Custom Color RDS); -1 for any other character.
int letter_command(unsigned character, int16_t output_style);

// The replacement window procedure of the fifteen controls.
win::LRESULT SUBCLASS(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace frontend
