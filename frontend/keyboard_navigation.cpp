/*
 * Gives the main window's controls their keyboard behaviour: Tab and Shift+Tab order, arrow keys
 * among the style buttons, and letter keys that issue commands. SUBCLASS, installed on each
 * control, catches these keys and asks tab_target, arrow_target or letter_command. These decide
 * from constant tables and a NavigationState snapshot of enabled controls, active fields and
 * output style taken by current_navigation_state. A chosen control becomes focus holder through
 * move_focus, and a letter's command reaches the parent window as WM_COMMAND.
 */
#include "frontend/keyboard_navigation.h"

#include "frontend/focus.h"
#include "frontend/style_update.h"

namespace frontend {

using namespace win;

namespace {

using C = Condition;
using O = Otherwise;

// [SECTION] Tab tables, one row per control in control order. A numeric field's row applies
// while it is active; an inactive field uses kInactiveForward / kInactiveBackward.
constexpr std::array<TabRule, kControlCount> kForward{{
    /* Source        */ {{{{kDestinationButton, C::Always}}}, 1, O::NoMove},
    /* Destination   */
    {{{{kBackgroundButton, C::Enabled},
       {kColorButton, C::Enabled},
       {kCreateColorButton, C::Enabled},
       {kPatternWidthField, C::Qualifies}}},
     4,
     O::StyleButton},
    /* Background    */ {{{{kDepthFactorField, C::Always}}}, 1, O::NoMove},
    /* Color         */ {{{{kCreateColorButton, C::Always}}}, 1, O::NoMove},
    /* Create Color  */ {{{{kPatternWidthField, C::Qualifies}}}, 1, O::StyleButton},
    /* Pattern Width */
    {{{{kPixelDensityField, C::Qualifies},
       {kDepthFactorField, C::Qualifies},
       {kPixelsPerInchField, C::Qualifies}}},
     3,
     O::StyleButton},
    /* Pixel Density */ {{{{kDepthFactorField, C::Always}}}, 1, O::NoMove},
    /* Depth Factor  */ {{{{kPixelsPerInchField, C::Always}}}, 1, O::NoMove},
    /* Pixels/Inch   */ {{}, 0, O::StyleButton},
    /* Black & White */ {{{{kGenerateButton, C::Always}}}, 1, O::NoMove},
    /* Random Color  */ {{{{kGenerateButton, C::Always}}}, 1, O::NoMove},
    /* Custom Color  */ {{{{kGenerateButton, C::Always}}}, 1, O::NoMove},
    /* Dual-Image    */ {{{{kGenerateButton, C::Always}}}, 1, O::NoMove},
    /* Generate      */ {{{{kExitButton, C::Always}}}, 1, O::NoMove},
    /* Exit          */ {{{{kSourceButton, C::Always}}}, 1, O::NoMove},
}};
// All four style buttons share this row, so Shift+Tab from any of them lands on the same control.
// With Pattern Width inactive and Pixels/Inch qualifying, it lands on Pixels/Inch; Destination
// always ends the search.
constexpr TabRule kFromStyleBackward{{{{kPatternWidthField, C::Qualifies},
                                       {kPixelsPerInchField, C::Qualifies},
                                       {kDepthFactorField, C::Qualifies},
                                       {kCreateColorButton, C::Enabled},
                                       {kDestinationButton, C::Always}}},
                                     5,
                                     O::NoMove};
// A row whose fallback is Beep rings and keeps the focus when no earlier control qualifies.
// Generate's empty row always goes back to the current style's button.
constexpr std::array<TabRule, kControlCount> kBackward{{
    /* Source        */ {{{{kExitButton, C::Always}}}, 1, O::NoMove},
    /* Destination   */ {{{{kSourceButton, C::Always}}}, 1, O::NoMove},
    /* Background    */ {{{{kDestinationButton, C::Always}}}, 1, O::NoMove},
    /* Color         */ {{{{kDestinationButton, C::Always}}}, 1, O::NoMove},
    /* Create Color  */
    {{{{kColorButton, C::Enabled}, {kDestinationButton, C::Always}}}, 2, O::NoMove},
    /* Pattern Width */
    {{{{kCreateColorButton, C::Enabled}, {kDestinationButton, C::Enabled}}}, 2, O::Beep},
    /* Pixel Density */ {{{{kPatternWidthField, C::Always}}}, 1, O::NoMove},
    /* Depth Factor  */
    {{{{kPixelDensityField, C::Qualifies},
       {kPatternWidthField, C::Qualifies},
       {kBackgroundButton, C::Enabled}}},
     3,
     O::Beep},
    /* Pixels/Inch   */
    {{{{kDepthFactorField, C::Qualifies},
       {kPixelDensityField, C::Qualifies},
       {kPatternWidthField, C::Qualifies},
       {kBackgroundButton, C::Enabled}}},
     4,
     O::Beep},
    /* Black & White */ kFromStyleBackward,
    /* Random Color  */ kFromStyleBackward,
    /* Custom Color  */ kFromStyleBackward,
    /* Dual-Image    */ kFromStyleBackward,
    /* Generate      */ {{}, 0, O::StyleButton},
    /* Exit          */ {{{{kGenerateButton, C::Always}}}, 1, O::NoMove},
}};
// For an inactive field that has the focus, Tab leaves the focus there and Shift+Tab beeps.
constexpr TabRule kInactiveForward{{}, 0, O::NoMove};
constexpr TabRule kInactiveBackward{{}, 0, O::Beep};

// [SECTION] Arrow table over the style buttons: Left/Down, then Up/Right, each with the
// alternative taken when the first target (the Dual-Image button) is disabled.
struct ArrowRule {
    TabStep down, down_else, up, up_else;
};
// Indexed by button minus kBlackWhiteButton. Down on Custom Color goes to Dual-Image if that is
// enabled, else to Black & White. The empty alternatives follow an Always step, so they are never
// taken.
constexpr std::array<ArrowRule, kStyleCount> kArrows{{
    /* Black & White */ {{kRandomColorButton, C::Always},
                         {},
                         {kDualImageButton, C::Enabled},
                         {kCustomColorButton, C::Always}},
    /* Random Color  */ {{kCustomColorButton, C::Always}, {}, {kBlackWhiteButton, C::Always}, {}},
    /* Custom Color  */
    {{kDualImageButton, C::Enabled},
     {kBlackWhiteButton, C::Always},
     {kRandomColorButton, C::Always},
     {}},
    /* Dual-Image    */ {{kBlackWhiteButton, C::Always}, {}, {kCustomColorButton, C::Always}, {}},
}};

// [SECTION] Letters
struct LetterCommand {
    char letter;
    int command;
};
// Each letter is looked up in this order, and the first match decides.
constexpr LetterCommand kLetters[] = {
    {'G', kCmdGenerate},       {'S', kCmdSourceFile}, {'D', kCmdDestinationFile},
    {'B', kCmdBackgroundFile}, {'C', kCmdColorFile},  {'R', kCmdCreateColor},
    {'X', kCmdExit},
};

bool holds(const TabStep& step, const NavigationState& state) {
    switch (step.condition) {
    case C::Always: return true;
    case C::Enabled: return state.enabled[size_t(step.target)];
    // Used only with numeric-field targets, as field_index requires; the field must be both
    // enabled and active.
    case C::Qualifies:
        return state.enabled[size_t(step.target)] &&
               state.field_active[size_t(field_index(step.target))];
    }
    return false;
}

NavigationState current_navigation_state() {
    const FrontState& s = front();
    NavigationState state;
    for (int i = 0; i < kControlCount; ++i)
        state.enabled[size_t(i)] = s.controls[size_t(i)] && IsWindowEnabled(s.controls[size_t(i)]);
    state.field_active = s.field_active;
    state.output_style = s.settings.output_style;
    return state;
}

// The high bit of GetKeyState is set while the key is held down.
bool shift_is_down() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void handle_tab(int from) {
    bool beep = false;
    const int target = tab_target(from, shift_is_down(), current_navigation_state(), &beep);
    if (beep) MessageBeep(0);
    // A target of -1 keeps the focus where it is; otherwise the target becomes holder and its own
    // status text is shown.
    if (target >= 0) move_focus(target, status_of(target));
}

void handle_letter(HWND hwnd, int command) {
    // Sent synchronously as a command with notification code 0 and no control handle, so the
    // parent handles it like the matching menu or button command.
    SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(WORD(command), 0), 0);
}

}  // namespace

int tab_target(int from, bool backward, const NavigationState& state, bool* beep) {
    *beep = false;
    const TabRule* rule = backward ? &kBackward[size_t(from)] : &kForward[size_t(from)];
    // An inactive field ignores its own row and uses the inactive rules.
    if (is_numeric_field(from) && !state.field_active[size_t(field_index(from))])
        rule = backward ? &kInactiveBackward : &kInactiveForward;
    for (int i = 0; i < rule->count; ++i)
        if (holds(rule->steps[size_t(i)], state)) return rule->steps[size_t(i)].target;
    switch (rule->otherwise) {
    // Reaching this case means no step held, so the focus goes to the button of the current output
    // style.
    case O::StyleButton: return style_button_of(state.output_style);
    case O::Beep: *beep = true; return -1;
    case O::NoMove: return -1;
    }
    return -1;
}

int arrow_target(int from, bool down, const NavigationState& state) {
    // The index is only valid when `from` is a style button; SUBCLASS checks that before it calls.
    const ArrowRule& rule = kArrows[size_t(from - kBlackWhiteButton)];
    const TabStep& first = down ? rule.down : rule.up;
    return holds(first, state) ? first.target : (down ? rule.down_else : rule.up_else).target;
}

int letter_command(unsigned character, int16_t output_style) {
    // Folds ASCII lower case to upper case: 'g' (103) becomes 'G' (71).
    const unsigned upper = (character >= 'a' && character <= 'z') ? character - 32 : character;
    for (const LetterCommand& l : kLetters) {
        if (unsigned(l.letter) != upper) continue;
        // A return of 0 swallows the key without a command, because C names the Color File only in
        // Custom Color style.
        if (l.command == kCmdColorFile && output_style != engine::kCustomColor) return 0;
        return l.command;
    }
    // A return of -1 means the key is no command letter, and the caller passes it on to the
    // control.
    return -1;
}

LRESULT SUBCLASS(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const int control = control_of(hwnd);
    // A window that is none of the fifteen has no saved procedure, so the message is answered with
    // 0.
    if (control < 0) return 0;
    const FrontState& s = front();
    switch (message) {
    case WM_KEYDOWN:
        if ((wParam == WPARAM(VK_LEFT) || wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_RIGHT) ||
             wParam == WPARAM(VK_DOWN)) &&
            is_style_button(control)) {
            // Left and Down take the table's down column; Up and Right take its up column.
            const bool down = wParam == WPARAM(VK_LEFT) || wParam == WPARAM(VK_DOWN);
            const int target = arrow_target(control, down, current_navigation_state());
            move_focus(target, status_of(target));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == WPARAM('\t')) {
            handle_tab(control);
            return 0;
        }
        // Letters are handled the same way in every control, including the numeric fields.
        if (const int command = letter_command(unsigned(wParam), s.settings.output_style);
            command >= 0) {
            if (command > 0) handle_letter(hwnd, command);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        // A click on an inactive field is swallowed, so the field cannot take the focus that way.
        if (is_numeric_field(control) && !s.field_active[size_t(field_index(control))]) return 0;
        break;
    default: break;
    }
    // Every other message goes to the control's own procedure, saved in previous_procs when
    // SUBCLASS was installed.
    return CallWindowProc(s.previous_procs[size_t(control)], hwnd, message, wParam, lParam);
}

}  // namespace frontend
