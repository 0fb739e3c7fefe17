/*
 * Routes command IDs from the main window's controls and menu to their handlers, and returns
 * through *result the value the window procedure gives back. Options menu items come from a table
 * of groups: each group names a Settings member through a pointer-to-member and lists its items
 * with the value each one stores, so a single loop both applies a choice and checks that item
 * alone. Buttons act only on a click notification. Runs of related controls are told apart by
 * dividing the distance between their IDs by 256.
 */
#include "frontend/commands.h"

#include "frontend/external_commands.h"
#include "frontend/file_commands.h"
#include "frontend/focus.h"
#include "frontend/settings_file.h"
#include "frontend/style_update.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

namespace {

// [SECTION] Options menu: six groups whose items exclude each other.
struct OptionItem {
    int id;
    int16_t value;
};
struct OptionGroup {
    // The Settings field this group sets, applied to front().settings with the .* operator.
    int16_t engine::Settings::*option;
    std::array<OptionItem, 4> items;
    // How many of the four item slots are used; the loops stop here, so unused slots are never
    // read.
    int count;
    bool kept;  // kept in the settings file for the next run
};
constexpr OptionGroup kOptionGroups[] = {
    {&engine::Settings::converging, {{{kCmdDiverging, 0}, {kCmdConverging, 1}}}, 2, false},
    {&engine::Settings::filter, {{{kCmdDisableFilter, 0}, {kCmdEnableFilter, 1}}}, 2, false},
    {&engine::Settings::maximize_depth,
     {{{kCmdMaximizeQuality, 0}, {kCmdMaximizeDepth, 1}}},
     2,
     false},
    {&engine::Settings::guide_dots, {{{kCmdNoGuideDots, 0}, {kCmdAddGuideDots, 1}}}, 2, false},
    {&engine::Settings::depth_channel,
     {{{kCmdUseRed, engine::kChannelRed},
       {kCmdUseGreen, engine::kChannelGreen},
       {kCmdUseBlue, engine::kChannelBlue}}},
     3,
     false},
    {&engine::Settings::oversample,
     {{{kCmdOversampleOff, 1}, {kCmdOversample2, 2}, {kCmdOversample4, 4}, {kCmdOversample8, 8}}},
     4,
     true},
};

// Option commands are taken as two contiguous ID ranges; an ID inside a range that belongs to no
// group passes this test, but choose_option then finds no item and does nothing.
bool is_option(int id) {
    return (id >= kCmdDiverging && id <= kCmdUseBlue) ||
           (id >= kCmdOversampleOff && id <= kCmdOversample8);
}

void check_menu_item(int id, bool checked) {
    CheckMenuItem(GetMenu(front().main_window), UINT(id),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void close_main_window() { SendMessage(front().main_window, WM_CLOSE, 0, 0); }

// A button command counts once per click (a double click does not start it twice).
bool is_click(int code) { return code == BN_CLICKED; }

}  // namespace

void choose_option(int id) {
    for (const OptionGroup& group : kOptionGroups) {
        // The first item with a matching ID wins: every item in its group is rechecked so only
        // that one shows a check mark, and then its value is stored.
        for (int i = 0; i < group.count; ++i) {
            if (group.items[size_t(i)].id != id) continue;
            for (int j = 0; j < group.count; ++j)
                check_menu_item(group.items[size_t(j)].id, i == j);
            front().settings.*group.option = group.items[size_t(i)].value;
            if (group.kept) write_picture_options(front().settings);
            return;
        }
    }
}

void show_picture_options() {
    const engine::Settings& settings = front().settings;
    for (const OptionGroup& group : kOptionGroups)
        for (int i = 0; i < group.count; ++i)
            check_menu_item(group.items[size_t(i)].id,
                            settings.*group.option == group.items[size_t(i)].value);
    // Hidden surfaces is a single toggle rather than a group, so it is checked separately.
    check_menu_item(kCmdHiddenSurfaces, settings.hidden_surfaces != 0);
}

void choose_output_style(int style_button) {
    FrontState& s = front();
    remember_focus_holder();
    draw_status_line(status_of(style_button));
    // Style buttons are consecutive from kBlackWhiteButton and each sets one bit: the third
    // button, at offset 2, stores 1 << 2 = 4.
    s.settings.output_style = int16_t(1 << (style_button - kBlackWhiteButton));
    s.current_icon = style_icon_of(s.settings.output_style);
    apply_style_update(s.settings.output_style, s.current_icon);
}

void toggle_invert_depth() {
    int16_t& invert = front().settings.invert_depth;
    // Any nonzero value counts as on and becomes 0; unlike hidden surfaces, the change is not
    // written to the settings file.
    invert = invert ? 0 : 1;
    CheckMenuItem(GetMenu(front().main_window), kCmdInvertDepth,
                  MF_BYCOMMAND | (invert ? MF_CHECKED : MF_UNCHECKED));
}

// The menu's dialogs, views and options; each answers 0.
bool dispatch_menu_command(int id) {
    switch (id) {
    case kCmdAbout:
        exit_focus();
        run_about_dialog();
        return true;
    case kCmdHelpContents:
        exit_focus();
        show_help_contents();
        return true;
    case kCmdHelpSearch:
        exit_focus();
        show_help_search();
        return true;
    case kCmdViewSource: view_image(front().files[kSourceFile].path); return true;
    case kCmdViewDestination: view_image(front().files[kDestinationFile].path); return true;
    case kCmdViewBackground: view_image(front().files[kBackgroundFile].path); return true;
    case kCmdBrowse: browse_images(); return true;
    case kCmdPreferences:
        exit_focus();
        run_preferences_dialog();
        return true;
    case kCmdInvertDepth: toggle_invert_depth(); return true;
    case kCmdHiddenSurfaces: {
        int16_t& hidden = front().settings.hidden_surfaces;
        hidden = hidden ? 0 : 1;
        check_menu_item(kCmdHiddenSurfaces, hidden != 0);
        write_picture_options(front().settings);
        return true;
    }
    default:
        if (!is_option(id)) return false;
        choose_option(id);
        return true;
    }
}

bool dispatch_command(int id, int code, LRESULT* result) {
    *result = 1;
    switch (id) {
    case kCmdFileExit: close_main_window(); return true;
    case kCmdExit:
        // Other notifications are still claimed as handled, so default processing does not run for
        // them.
        if (!is_click(code)) return true;
        remember_focus_holder();
        draw_status_line(kStatusExit);
        close_main_window();
        return true;
    case kCmdGenerate:
        if (is_click(code)) generate();
        return true;
    case kCmdSourceFile:
    case kCmdDestinationFile:
    case kCmdBackgroundFile:
    case kCmdColorFile:
        // The four file commands are 256 apart, so the distance gives the FileKind: the colour
        // file, three steps on, gives kind 3.
        if (is_click(code)) choose_file(FileKind((id - kCmdSourceFile) / 256));
        return true;
    case kCmdCreateColor:
        *result = 0;
        if (!is_click(code)) return true;
        remember_focus_holder();
        draw_status_line(status_of(kCreateColorButton));
        run_create_color_dialog();
        give_focus_to_holder();
        return true;
    case kCmdPatternWidth:
    case kCmdPixelDensity:
    case kCmdDepthFactor:
    case kCmdPixelsPerInch:
        // The field index is found the same way, and every notification code is passed on, not
        // only clicks.
        numeric_field_notification(kPatternWidthField + (id - kCmdPatternWidth) / 256, code);
        return true;
    case kCmdBlackWhite:
    case kCmdRandomColor:
    case kCmdCustomColor:
    case kCmdDualImage:
        if (is_click(code)) choose_output_style(kBlackWhiteButton + (id - kCmdBlackWhite) / 256);
        return true;
    default:
        // IDs unknown here and to dispatch_menu_command return false, so the caller does default
        // processing.
        if (!dispatch_menu_command(id)) return false;
        *result = 0;
        return true;
    }
}

}  // namespace frontend
