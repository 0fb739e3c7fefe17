/*
 * Turns a file chosen in a chooser, dropped on the window or named on the command line into the
 * main window's selection in the shared front() record. choose_file builds a request from the
 * kind's kKinds row and start_directory, and passes a chosen file to take_file, which
 * take_dropped_file also uses. open_named_file sends colour files through use_color_file to
 * switch_to_color_file, and other files through take_dropped_file. folder_named is set on each
 * choice or drop, and it decides whether the destination chooser still follows the source's
 * folder.
 */
#include "frontend/file_commands.h"

#include <strings.h>

#include <array>
#include <filesystem>

#include "dialogs/file_choosers.h"
#include "engine/file_kinds.h"
#include "engine/generate_check.h"
#include "frontend/focus.h"
#include "frontend/style_update.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

namespace {

// Per kind: status text, chooser, title, filters, default extension, View menu item.
struct KindParameters {
    int status;
    bool save;
    const char* title;
    const char* const* filters;
    const char* default_extension;
    int view_item;  // 0: none
};
// Indexed by FileKind, so the rows must follow its order; status 1 to 4 equals status_of of the
// four file buttons.
constexpr std::array<KindParameters, kFileKindCount> kKinds{{
    {1, false, "Source File", &dialogs::kImageFilters, "BMP", kCmdViewSource},
    {2, true, "Destination File", &dialogs::kDestinationFilters, "BMP", kCmdViewDestination},
    {3, false, "Background File", &dialogs::kImageFilters, "BMP", kCmdViewBackground},
    {4, false, "Color File", &dialogs::kColorFilters, "KLR", 0},
}};

// What choosing a file does, whether in its chooser or by dropping it on the window.
void take_file(FileKind kind, const std::string& path, const std::string& title) {
    FrontState& s = front();
    const KindParameters& k = kKinds[size_t(kind)];
    FileSelection& file = s.files[size_t(kind)];
    file.path = path;
    file.title = title;
    if (k.view_item) {
        enable_menu_command(k.view_item, true);
        // The destination's flags are kept in the settings, where generate_check tests them before
        // allowing oversampling.
        const int16_t targa = engine::is_targa_name(path) ? 1 : 0;
        if (kind == kDestinationFile) {
            s.settings.destination_is_targa = targa;
            s.settings.destination_is_png = engine::names_png_destination(path) ? 1 : 0;
        } else {
            file.is_targa = targa;
        }
    }
}

// An installed program's destination chooser starts in the source's folder until a folder is
// named for it.
std::string start_directory(FileKind kind) {
    const FrontState& s = front();
    const Preferences& p = s.preferences;
    // Example: with the program installed, no destination folder named yet and source
    // /data/pics/a.bmp, the chooser opens in /data/pics.
    if (kind == kDestinationFile && p.installed && !p.folder_named[kind] &&
        !s.files[kSourceFile].path.empty())
        return std::filesystem::path(s.files[kSourceFile].path).parent_path().string();
    return p.directories[size_t(kind)];
}

// Compares the last four characters without regard to case: "a.KLR" matches, while "klr" is too
// short.
bool is_color_file_name(std::string_view name) {
    return name.size() >= 4 &&
           strcasecmp(std::string(name.substr(name.size() - 4)).c_str(), ".klr") == 0;
}

}  // namespace

void choose_file(FileKind kind) {
    FrontState& s = front();
    const KindParameters& k = kKinds[size_t(kind)];
    // Taken before the chooser takes the focus, so the last line can return it to the same
    // control.
    remember_focus_holder();
    draw_status_line(k.status);

    std::string& directory = s.preferences.directories[size_t(kind)];
    // The chooser starts in start_directory, while the folder remembered below is the one the
    // chooser finally left.
    const dialogs::ChooserRequest request{k.title, *k.filters, 1, k.default_extension,
                                          start_directory(kind)};
    std::string path, title;
    const bool chosen = k.save ? dialogs::save_chooser(s.main_window, request, &path, &title)
                               : dialogs::open_chooser(s.main_window, request, &path, &title);
    FileSelection& file = s.files[size_t(kind)];
    if (chosen) {
        // The chooser leaves the working directory at the chosen file's folder.
        directory = CurrentDirectory();
        // From now on start_directory uses the remembered folder for this kind, which ends the
        // destination's following of the source for the run.
        s.preferences.folder_named[size_t(kind)] = true;
        take_file(kind, path, title);
    } else if (k.view_item && file.path.empty()) {
        enable_menu_command(k.view_item, false);
    }
    redraw_file_box(kind, file.title);
    give_focus_to_holder();
}

void take_dropped_file(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(path);
    const std::string title = file.filename().string();
    // What the open chooser takes: an existing file, its path and title within their buffers.
    if (!file.is_absolute() || !fs::is_regular_file(file, error) || path.size() > MAX_PATH_LEN ||
        title.empty() || title.size() > MAX_TITLE_LEN) {
        MessageBeep(0);
        return;
    }
    // A .klr name becomes the Color File; any other name becomes the Source File.
    const FileKind kind = is_color_file_name(title) ? kColorFile : kSourceFile;
    front().preferences.directories[size_t(kind)] = file.parent_path().string();
    // A drop names the folder just as a choice does.
    front().preferences.folder_named[size_t(kind)] = true;
    take_file(kind, path, title);
    // The colour box shows the file in the styles whose Color File button is usable.
    if (kind != kColorFile || IsWindowEnabled(control_handle(kColorButton)))
        redraw_file_box(kind, title);
}

void use_color_file(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    switch_to_color_file(full.string(), full.filename().string());
}

void open_named_file(const std::string& path) {
    std::error_code error;
    // The path is made absolute from the working directory because take_dropped_file beeps at any
    // relative path.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    if (is_color_file_name(full.filename().string()))
        use_color_file(full.string());
    else
        take_dropped_file(full.string());
}

// Takes the path as given, without checking that it exists. The style is stored in the settings
// before apply_style_update runs with the Custom Color icon.
void switch_to_color_file(const std::string& path, const std::string& title) {
    FrontState& s = front();
    s.files[kColorFile].path = path;
    s.files[kColorFile].title = title;
    s.settings.output_style = engine::kCustomColor;
    s.current_icon = style_icon_of(engine::kCustomColor);
    apply_style_update(engine::kCustomColor, s.current_icon);
}

}  // namespace frontend
