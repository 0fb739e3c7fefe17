/*
 * Runs the open and save file choosers and turns a chosen, dropped or command-line file into the
 * main window's selection. run_chooser fills a file-dialog record local to the call from a
 * ChooserRequest. choose_file builds that request from the kind's kKinds row and its remembered
 * folder, and hands a chosen file to take_file, which take_dropped_file also uses. take_file
 * writes the selection into the shared front() record and enables the kind's View item;
 * use_color_file instead switches the output style to Custom Color with the named file.
 */
#include "frontend/file_choosers.h"

#include <strings.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "engine/file_kinds.h"
#include "engine/generate_check.h"
#include "frontend/focus.h"
#include "frontend/style_update.h"
#include "frontend/window_drawing.h"

namespace frontend {

// Each list is description and pattern strings separated by embedded zeros; the literal's own
// terminating zero after the last embedded one forms the empty string that ends the list.
const char* const kImageFilters =
    "Image Files (*.BMP;*.TGA;*.PNG;*.JPG)\0*.bmp;*.tga;*.png;*.jpg;*.jpeg\0BMP Files (*.BMP)\0*.bmp\0"
    "TGA Files (*.TGA)\0*.tga\0PNG Files (*.PNG)\0*.png\0JPEG Files (*.JPG)\0*.jpg;*.jpeg\0";
const char* const kDestinationFilters =
    "Image Files (*.BMP;*.TGA;*.PNG)\0*.bmp;*.tga;*.png\0BMP Files (*.BMP)\0*.bmp\0"
    "TGA Files (*.TGA)\0*.tga\0PNG Files (*.PNG)\0*.png\0";
const char* const kColorFilters = "Color Files (*.KLR)\0*.klr\0";
const char* const kViewerFilters = "Files (*.EXE)\0*.exe\0All Files (*.*)\0*.*\0";

namespace {

// A chooser's record with the buffers that receive its result. Each call has its own, so
// that nothing a chooser opened from inside another one does can change the outer one's
// flags or buffers.
struct FileDialog {
    OPENFILENAME ofn;
    // Four bytes hold a three-letter extension and its terminator; being zero-filled, the last
    // byte stays zero whatever strncpy copies.
    std::array<char, 4> default_extension{};
    // Zero-filled so the chooser opens with no name preselected; the extra byte beyond
    // MAX_PATH_LEN is for the terminator, and nMaxFile counts it.
    std::array<char, MAX_PATH_LEN + 1> path{};
    std::array<char, MAX_TITLE_LEN + 1> title{};
};

bool run_chooser(HWND owner, const ChooserRequest& request, std::string* path, std::string* title,
                 bool save) {
    FileDialog d;
    OPENFILENAME& ofn = d.ofn;
    ofn.lpstrFilter = request.filters;
    ofn.nFilterIndex = DWORD(request.filter_index);
    // At most three characters are copied, as in "BMP" or "KLR"; a longer extension would be cut.
    std::strncpy(d.default_extension.data(), request.default_extension,
                 d.default_extension.size() - 1);
    ofn.lpstrDefExt = d.default_extension.data();
    // An empty remembered folder passes null, so the chooser picks its own starting folder.
    ofn.lpstrInitialDir =
        request.initial_directory.empty() ? nullptr : request.initial_directory.c_str();
    ofn.hwndOwner = owner;
    ofn.lpstrFile = d.path.data();
    ofn.nMaxFile = DWORD(d.path.size());
    ofn.lpstrFileTitle = d.title.data();
    ofn.nMaxFileTitle = DWORD(d.title.size());
    ofn.lpstrTitle = request.title;
    // Saving asks before overwriting; opening requires that both the file and its folder exist.
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                     : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    // On cancel or failure, the caller's path and title are left as they were.
    if (!chosen) return false;
    *path = d.path.data();
    *title = d.title.data();
    return true;
}

// Per kind: status text, chooser, title, filters, default extension, View menu item.
struct KindParameters {
    int status;
    bool save;
    const char* title;
    // A pointer to the pointer, because the extern filter lists are not constant expressions but
    // their addresses are, which lets kKinds be constexpr.
    const char* const* filters;
    const char* default_extension;
    int view_item;  // 0: none
};
// Indexed by FileKind, so the rows must follow its order. Status 1 to 4 equals status_of of the
// four file buttons, and the Color File has no View item.
constexpr std::array<KindParameters, kFileKindCount> kKinds{{
    {1, false, "Source File", &kImageFilters, "BMP", kCmdViewSource},
    {2, true, "Destination File", &kDestinationFilters, "BMP", kCmdViewDestination},
    {3, false, "Background File", &kImageFilters, "BMP", kCmdViewBackground},
    {4, false, "Color File", &kColorFilters, "KLR", 0},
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
        // The destination's flags go into the settings, where generate_check reads them so that
        // oversampling is accepted only with a Targa or PNG destination.
        const int16_t targa = engine::is_targa_name(path) ? 1 : 0;
        if (kind == kDestinationFile) {
            s.settings.destination_is_targa = targa;
            s.settings.destination_is_png = engine::names_png_destination(path) ? 1 : 0;
        } else {
            file.is_targa = targa;
        }
    }
}

bool is_color_file_name(std::string_view name) {
    // Compares the last four characters without regard to case: "pic.KLR" matches, while "klr" is
    // too short.
    return name.size() >= 4 && strcasecmp(std::string(name.substr(name.size() - 4)).c_str(), ".klr") == 0;
}

}  // namespace

bool open_chooser(HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title) {
    return run_chooser(owner, request, path, title, false);
}

bool save_chooser(HWND owner, const ChooserRequest& request, std::string* path,
                  std::string* title) {
    return run_chooser(owner, request, path, title, true);
}

void choose_file(FileKind kind) {
    FrontState& s = front();
    const KindParameters& k = kKinds[size_t(kind)];
    // Taken before the chooser takes the focus, so give_focus_to_holder at the end can return it
    // to the control that had it.
    remember_focus_holder();
    draw_status_line(k.status);

    std::string& directory = s.preferences.directories[size_t(kind)];
    // Filter index 1 preselects the first entry of the list.
    const ChooserRequest request{k.title, *k.filters, 1, k.default_extension, directory};
    std::string path, title;
    const bool chosen = k.save ? save_chooser(s.main_window, request, &path, &title)
                               : open_chooser(s.main_window, request, &path, &title);
    FileSelection& file = s.files[size_t(kind)];
    if (chosen) {
        // The chooser leaves the working directory at the chosen file's folder.
        directory = CurrentDirectory();
        take_file(kind, path, title);
    } else if (k.view_item && file.path.empty()) {
        enable_menu_command(k.view_item, false);
    }
    // This also runs on cancel, redrawing the box with the title already held.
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
    // A .klr name becomes the Color File; any other name, image or not, becomes the Source File.
    const FileKind kind = is_color_file_name(title) ? kColorFile : kSourceFile;
    // The dropped file's folder becomes where this kind's chooser starts next time.
    front().preferences.directories[size_t(kind)] = file.parent_path().string();
    take_file(kind, path, title);
    // The colour box shows the file in the styles whose Color File button is usable.
    if (kind != kColorFile || IsWindowEnabled(control_handle(kColorButton)))
        redraw_file_box(kind, title);
}

void use_color_file(const std::string& path) {
    std::error_code error;
    // A relative path resolves against the working directory, and the error code keeps a failure
    // from throwing.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    FrontState& s = front();
    s.files[kColorFile].path = full.string();
    s.files[kColorFile].title = full.filename().string();
    // The style is stored in the settings before apply_style_update runs with the Custom Color
    // icon, which is also kept as the current icon.
    s.settings.output_style = engine::kCustomColor;
    s.current_icon = style_icon_of(engine::kCustomColor);
    apply_style_update(engine::kCustomColor, s.current_icon);
}

}  // namespace frontend
