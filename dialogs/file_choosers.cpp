/*
 * Both public choosers go through run_chooser, differing only in the flags and the system call.
 * Each call copies the request into a fresh FileDialog record. The chosen path and title reach the
 * caller's strings only when the user confirms.
 */
#include "dialogs/file_choosers.h"

#include <array>
#include <cstring>

namespace dialogs {

using namespace win;

// Descriptions and patterns are separated by embedded nul characters, so these lists cannot be
// copied or measured as ordinary C strings.
const char* const kImageFilters =
    "Image Files (*.BMP;*.TGA;*.PNG;*.JPG)\0*.bmp;*.tga;*.png;*.jpg;*.jpeg\0BMP Files "
    "(*.BMP)\0*.bmp\0"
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
    // Three characters and a terminator.
    std::array<char, 4> default_extension{};
    std::array<char, MAX_PATH_LEN + 1> path{};
    std::array<char, MAX_TITLE_LEN + 1> title{};
};

bool run_chooser(HWND owner, const ChooserRequest& request, std::string* path, std::string* title,
                 bool save) {
    FileDialog d;
    OPENFILENAME& ofn = d.ofn;
    ofn.lpstrFilter = request.filters;
    ofn.nFilterIndex = DWORD(request.filter_index);
    // Copies at most three characters ("jpeg" becomes "jpe"); the last byte keeps its zero from
    // initialisation, so the result is always terminated.
    std::strncpy(d.default_extension.data(), request.default_extension,
                 d.default_extension.size() - 1);
    ofn.lpstrDefExt = d.default_extension.data();
    // An empty directory passes null, leaving the starting folder to the system.
    ofn.lpstrInitialDir =
        request.initial_directory.empty() ? nullptr : request.initial_directory.c_str();
    ofn.hwndOwner = owner;
    ofn.lpstrFile = d.path.data();
    // The sizes include the extra byte reserved for the terminator.
    ofn.nMaxFile = DWORD(d.path.size());
    ofn.lpstrFileTitle = d.title.data();
    ofn.nMaxFileTitle = DWORD(d.title.size());
    ofn.lpstrTitle = request.title;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                     : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
    // On cancel or failure, `path` and `title` are left as the caller had them.
    if (!chosen) return false;
    *path = d.path.data();
    *title = d.title.data();
    return true;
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

}  // namespace dialogs
