/*
 * Brings the main window in line with an output style. apply_style_update sets the radio checks
 * from the style's bits, then stores and installs the style icon and redraws the framed icon. Next
 * it applies the style's row of kStyleLooks: buttons, file boxes, the View Background item and the
 * active fields. The labels are redrawn last, so their colours follow the new active fields. Other
 * drawing reads front().current_icon and field_active.
 */
#include "frontend/style_update.h"

#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

namespace {

// What each style makes usable. The Dual-Image Stereogram takes its pattern from the background
// image: the background decides the pattern width and the density does not apply.
struct StyleLook {
    int16_t style;
    bool background_button, color_button, create_color_button;
    bool show_color_title, show_background_title;
    bool pattern_fields_active;  // Pattern Width and Pixel Density
};
// Looked up by exact style value; a style with no row here changes no buttons, boxes or fields.
constexpr StyleLook kStyleLooks[] = {
    {engine::kBlackWhite, false, false, false, false, false, true},
    {engine::kRandomColor, false, false, true, false, false, true},
    {engine::kCustomColor, false, true, true, true, false, true},
    {engine::kDualImage, true, false, false, false, true, false},
};

const StyleLook* look_of(int16_t style) {
    for (const StyleLook& look : kStyleLooks)
        if (look.style == style) return &look;
    return nullptr;
}

void set_style_checks(int16_t style) {
    for (int i = 0; i < kStyleCount; ++i) {
        // One button per bit: a style of 4 checks the button two places after Black & White and
        // unchecks the rest.
        const bool chosen = (style & (1 << i)) != 0;
        SendMessage(control_handle(kBlackWhiteButton + i), BM_SETCHECK, chosen ? 1 : 0, 0);
    }
}

void apply_look(const StyleLook& look) {
    FrontState& s = front();
    EnableWindow(control_handle(kBackgroundButton), look.background_button);
    EnableWindow(control_handle(kColorButton), look.color_button);
    EnableWindow(control_handle(kCreateColorButton), look.create_color_button);
    // Depth Factor and Pixels/Inch stay active in every style; only the two pattern fields follow
    // the look.
    s.field_active.fill(true);
    s.field_active[field_index(kPatternWidthField)] = look.pattern_fields_active;
    s.field_active[field_index(kPixelDensityField)] = look.pattern_fields_active;
    // An empty text blanks the box but leaves the stored file title alone, so the box shows it
    // again when a style shows the box.
    redraw_file_box(kColorFile, look.show_color_title ? s.files[kColorFile].title : "");
    redraw_file_box(kBackgroundFile,
                    look.show_background_title ? s.files[kBackgroundFile].title : "");
    enable_menu_command(kCmdViewBackground,
                        look.show_background_title && !s.files[kBackgroundFile].path.empty());
}

}  // namespace

int style_button_of(int16_t style) {
    switch (style) {
    case engine::kRandomColor: return kRandomColorButton;
    case engine::kCustomColor: return kCustomColorButton;
    case engine::kDualImage: return kDualImageButton;
    default: return kBlackWhiteButton;
    }
}

HICON style_icon_of(int16_t style) {
    // The index is the button's offset from the Black & White button, so the style icons follow
    // the button order.
    return front().style_icons[size_t(style_button_of(style) - kBlackWhiteButton)];
}

void apply_style_update(int16_t style, HICON icon) {
    FrontState& s = front();
    set_style_checks(style);
    s.current_icon = icon;
    SetClassIcon(s.main_window, icon);
    draw_style_icon();
    if (const StyleLook* look = look_of(style)) apply_look(*look);
    draw_labels();
}

}  // namespace frontend
