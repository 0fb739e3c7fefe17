#include "frontend/preferences_dialog.h"

#include <array>
#include <string>

#include "dialogs/dialog_frames.h"
#include "dialogs/file_choosers.h"
#include "frontend/external_commands.h"
#include "frontend/settings_file.h"

namespace frontend {

using namespace win;

namespace {

constexpr std::array<int, 5> kSunkenItems{kPrefViewer, kPrefSourceField, kPrefSourceField + 1,
                                          kPrefSourceField + 2, kPrefColorField};

bool is_directory_field(int id) { return id >= kPrefSourceField && id <= kPrefColorField; }
std::string& directory_of_field(int id) {
    return front().preferences.directories[size_t(id - kPrefSourceField)];
}

// [SECTION] Start and painting
void show_preferences(HWND dialog) {
    const Preferences& p = front().preferences;
    SetDlgItemText(dialog, kPrefViewer, p.viewer.c_str());
    for (int id = kPrefSourceField; id <= kPrefColorField; ++id)
        SetDlgItemText(dialog, id, directory_of_field(id).c_str());
}

void paint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(dialog, &ps);
    // The empty static under the directory fields would paint over the frame drawn on it.
    HWND frame = GetDlgItem(dialog, kPrefDirectoriesFrame);
    ValidateRect(frame, nullptr);
    UpdateWindow(frame);
    if (hdc)
        dialogs::draw_caption_frame(hdc,
                                    dialogs::item_rect_in_client(dialog, kPrefDirectoriesFrame),
                                    kDirectoriesCaption, front().label_font);
    for (int id : kSunkenItems) dialogs::draw_sunken_border_around(dialog, id);
    EndPaint(dialog, &ps);
}

// [SECTION] Commands
// A directory field's text goes into memory when the field loses the focus.
void keep_field_text(HWND dialog, int id) {
    std::array<char, MAX_PATH_LEN + 1> text{};
    GetDlgItemText(dialog, id, text.data(), int(text.size()));
    directory_of_field(id) = text.data();
}

void choose_viewer(HWND dialog) {
    const dialogs::ChooserRequest request{"Select Viewer", dialogs::kViewerFilters, 1, "EXE",
                                          CurrentDirectory()};
    std::string path, title;
    if (!dialogs::open_chooser(dialog, request, &path, &title)) return;
    front().preferences.viewer = path;
    SetDlgItemText(dialog, kPrefViewer, path.c_str());
}

BOOL on_command(HWND dialog, int id, int code) {
    switch (id) {
    case kPrefCancel:
        // Taking the focus makes an edited field hand its text over before the file undoes it.
        SetFocus(GetDlgItem(dialog, kPrefCancel));
        read_preferences();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kPrefViewerButton: choose_viewer(dialog); return TRUE;
    case kPrefSave:
        SetFocus(GetDlgItem(dialog, kPrefSave));
        if (validate_and_save(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
    default:
        if (!is_directory_field(id)) return FALSE;  // Enter (command 1) does nothing
        if (code == EN_KILLFOCUS) keep_field_text(dialog, id);
        return TRUE;
    }
}

// The close command ends the dialog at once; what was typed stays in memory (the field that
// has the focus too), and the file is not read again.
void close_keeping_edits(HWND dialog) {
    const int focused = GetDlgCtrlID(GetFocus());
    if (GetParent(GetFocus()) == dialog && is_directory_field(focused))
        keep_field_text(dialog, focused);
    EndDialog(dialog, IDCANCEL);
}

}  // namespace

int validate_and_save(HWND dialog) {
    const Preferences& p = front().preferences;
    // A directory is valid when it can be made current; tested without leaving the working
    // directory, so a relative name is taken from where the program stands.
    for (size_t kind = 0; kind < kFileKindCount; ++kind) {
        if (IsDirectory(p.directories[kind].c_str())) continue;
        MessageBox(dialog, p.directories[kind].c_str(), kInvalidDirectoryCaptions[kind],
                   MB_ICONSTOP);
        return 0;
    }
    if (!write_preferences()) {
        const std::string text = "The settings cannot be written to " + p.settings_file + ".";
        MessageBox(dialog, text.c_str(), kProgramName, MB_ICONSTOP);
        return 0;
    }
    return 1;
}

BOOL CONFIGUREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        dialogs::centre_dialog(dialog);
        read_preferences();  // drops what the file choosers changed since the last read
        show_preferences(dialog);
        return TRUE;  // the first tab stop, Cancel, gets the focus
    case WM_PAINT: paint(dialog); return FALSE;
    case WM_CTLCOLOR: {
        const auto* info = reinterpret_cast<const CTLCOLOR*>(lParam);
        const UINT type = info ? info->type : CTLCOLOR_MSGBOX;
        if (type != CTLCOLOR_EDIT && type != CTLCOLOR_DLG && type != CTLCOLOR_STATIC) return FALSE;
        return dialogs::face_colours(reinterpret_cast<HDC>(wParam), front().face_brush);
    }
    case WM_COMMAND: return on_command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
        close_keeping_edits(dialog);
        return TRUE;
    default: return FALSE;
    }
}

void run_preferences_dialog() {
    DialogBox(front().instance, kPreferencesTemplate, front().main_window, CONFIGUREDLGPROC);
}

}  // namespace frontend
