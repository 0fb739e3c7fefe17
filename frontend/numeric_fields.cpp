// The four numeric fields: the status text and a selected text when a field gets the focus; the
// value read, range-tested and written back when it loses the focus.
#include "frontend/commands.h"
#include "frontend/focus.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

namespace {

struct FieldRange {
    int16_t lowest, highest;
    int16_t engine::Settings::*setting;
};
constexpr std::array<FieldRange, kFieldCount> kFieldRanges{{
    {engine::kMinPatternWidth, engine::kMaxPatternWidth, &engine::Settings::pattern_width},
    {engine::kMinDensity, engine::kMaxDensity, &engine::Settings::pixel_density},
    {engine::kMinDepthFactor, engine::kMaxDepthFactor, &engine::Settings::depth_factor},
    {engine::kMinPixelsPerInch, engine::kMaxPixelsPerInch, &engine::Settings::pixels_per_inch},
}};

constexpr int command_of(int field) { return kCmdPatternWidth + field_index(field) * 256; }

// The field's text as an unsigned decimal number; not a number, or beyond 16 bits, reads as 0.
UINT read_field(int field) {
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(front().main_window, command_of(field), &translated, FALSE);
    return translated && value <= 0xFFFF ? value : 0;
}

void show_field_value(int field) {
    const int16_t setting = front().settings.*kFieldRanges[size_t(field_index(field))].setting;
    SetDlgItemInt(front().main_window, command_of(field), UINT(setting), FALSE);
}

void take_field_value(int field) {
    const FieldRange& range = kFieldRanges[size_t(field_index(field))];
    int16_t& setting = front().settings.*range.setting;
    const UINT value = read_field(field);
    if (value < UINT(range.lowest) || value > UINT(range.highest))
        MessageBeep(0);
    else
        setting = int16_t(value);
    show_field_value(field);
}

}  // namespace

void show_field_values() {
    for (int field = kPatternWidthField; field <= kPixelsPerInchField; ++field)
        show_field_value(field);
}

void numeric_field_notification(int field, int code) {
    remember_focus_holder();
    if (code == EN_SETFOCUS) {
        draw_status_line(status_of(field));
        SendMessage(control_handle(field), EM_SETSEL, 0, -1);
    } else if (code == EN_KILLFOCUS) {
        take_field_value(field);
    }
}

}  // namespace frontend
