// [SECTION] Drawing objects of the open dialog
// [SECTION] Start: the combo box, the brushes, centring over the owner
// [SECTION] Commands: colour buttons, Clear, Save, Cancel
// [SECTION] Painting and colours
// [SECTION] Procedures
#include "coloreditor/create_color_dialog.h"

#include <string>

#include "coloreditor/color_buttons.h"
#include "coloreditor/color_file_writer.h"
#include "dialogs/dialog_frames.h"
#include "dialogs/file_choosers.h"
#include "engine/named_colors.h"

namespace coloreditor {

using namespace win;

namespace {

// [SECTION] Drawing objects of the open dialog
// Each dialog has its own, with its request and result, owned by the call that runs it and
// reached through the dialog's window data: a dialog opened while another one runs cannot take
// the first one's brushes or answer in its place.
struct DialogObjects {
    const CreateColorRequest& request;
    CreateColorResult& result;
    std::array<HBRUSH, kColorButtonCount> swatches{};  // by button ID - 256
    HBRUSH face = nullptr;
    WNDPROC previous_combo_proc = nullptr;

    DialogObjects(const CreateColorRequest& r, CreateColorResult& out) : request(r), result(out) {}
    DialogObjects(const DialogObjects&) = delete;
    DialogObjects& operator=(const DialogObjects&) = delete;
    ~DialogObjects() { delete_brushes(); }

    void create_brushes() {
        face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        for (int i = 0; i < kColorButtonCount; ++i)
            swatches[size_t(i)] = CreateSolidBrush(swatch_color(kFirstColorButton + i));
    }
    // Safe to call again: the dialog's ends delete them, and so does the end of the call.
    void delete_brushes() {
        for (HBRUSH& brush : swatches) {
            if (brush) DeleteObject(brush);
            brush = nullptr;
        }
        if (face) DeleteObject(face);
        face = nullptr;
    }
};

DialogObjects* objects_of(HWND dialog) {
    return reinterpret_cast<DialogObjects*>(GetWindowUserData(dialog));
}

void end_dialog(HWND dialog, int result) {
    if (DialogObjects* o = objects_of(dialog)) o->delete_brushes();
    EndDialog(dialog, result);
}

// [SECTION] Start: the combo box, the brushes, centring over the owner
void fill_background_combo(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kBackgroundCombo);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const engine::NamedColor& color : engine::kNamedColors) {
        const std::string text(color.name);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessage(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("Black"));
}

// Centre on the owner's centre, keeping the size; 16-bit divisions that truncate.
void centre_over_owner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT o{}, d{};
    if (!owner || !GetWindowRect(owner, &o) || !GetWindowRect(dialog, &d)) return;
    const int16_t width = int16_t(d.right - d.left), height = int16_t(d.bottom - d.top);
    const int16_t centre_x = int16_t(o.left + int16_t(o.right - o.left) / 2);
    const int16_t centre_y = int16_t(o.top + int16_t(o.bottom - o.top) / 2);
    MoveWindow(dialog, centre_x - width / 2, centre_y - height / 2, width, height, TRUE);
}

void start(HWND dialog, DialogObjects* objects) {
    SetWindowUserData(dialog, reinterpret_cast<intptr_t>(objects));
    HWND combo = GetDlgItem(dialog, kBackgroundCombo);
    objects->previous_combo_proc = SetWindowProc(combo, SUBCLASSCB);
    fill_background_combo(dialog);
    objects->create_brushes();
    centre_over_owner(dialog);
}

// [SECTION] Commands: colour buttons, Clear, Save, Cancel
void add_color(HWND dialog, int button) {
    HWND list = GetDlgItem(dialog, kForegroundList);
    if (SendMessage(list, LB_GETCOUNT, 0, 0) >= kMaxForegroundColors) {
        MessageBeep(0);
        return;
    }
    const std::string name(kButtonNames[size_t(button - kFirstColorButton)]);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Deletes the selected entry, or empties the list when none is selected.
void clear(HWND dialog) {
    HWND list = GetDlgItem(dialog, kForegroundList);
    const LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (selected >= 0)
        SendMessage(list, LB_DELETESTRING, WPARAM(selected), 0);
    else
        SendMessage(list, LB_RESETCONTENT, 0, 0);
}

// Returns true when the file was written and the dialog ends.
bool save_and_use(HWND dialog) {
    DialogObjects* o = objects_of(dialog);
    if (!o) return false;
    if (SendDlgItemMessage(dialog, kForegroundList, LB_GETCOUNT, 0, 0) <= 0) {
        MessageBox(dialog, kEmptyListMessage, nullptr, MB_ICONSTOP);
        return false;
    }
    const dialogs::ChooserRequest request{"Save Color File", dialogs::kColorFilters, 1, "KLR",
                                          o->request.color_directory};
    CreateColorResult& result = o->result;
    if (!dialogs::save_chooser(dialog, request, &result.path, &result.title)) return false;
    if (!write_color_file(dialog, result.path.c_str(), &result.random_background_color))
        return false;
    result.saved = true;
    result.directory = CurrentDirectory();  // the chooser leaves it at the file's folder
    end_dialog(dialog, IDOK);
    return true;
}

void save(HWND dialog) {
    HWND focus = GetFocus();
    const bool ended = save_and_use(dialog);
    // After a save the dialog is ending; its caller gives the main window its focus back.
    if (!ended && IsWindow(focus)) SetFocus(focus);
}

void cancel(HWND dialog) {
    if (DialogObjects* o = objects_of(dialog)) {
        o->result.cancelled = true;
        o->result.random_background_flag =
            int16_t(read_background(dialog, &o->result.random_background_color));
    }
    end_dialog(dialog, IDCANCEL);
}

BOOL on_command(HWND dialog, int id) {
    if (is_color_button(id)) {
        add_color(dialog, id);  // every notification counts, a double click's too
        return TRUE;
    }
    switch (id) {
    case kClearItem: clear(dialog); return TRUE;
    case kSaveItem: save(dialog); return TRUE;
    case kCancelItem: cancel(dialog); return TRUE;
    default: return FALSE;
    }
}

// [SECTION] Painting and colours
// An empty static carries a caption frame: it must not paint over the frame drawn on it.
void draw_frame_on(HWND dialog, HDC hdc, int id, std::string_view caption) {
    HWND frame = GetDlgItem(dialog, id);
    ValidateRect(frame, nullptr);
    UpdateWindow(frame);
    const DialogObjects* o = objects_of(dialog);
    if (hdc && o)
        dialogs::draw_caption_frame(hdc, dialogs::item_rect_in_client(dialog, id), caption,
                                    o->request.label_font);
}

void paint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(dialog, &ps);
    draw_frame_on(dialog, hdc, kForegroundFrame, kForegroundCaption);
    dialogs::draw_sunken_border_around(dialog, kForegroundList);
    draw_frame_on(dialog, hdc, kBackgroundFrame, kBackgroundCaption);
    EndPaint(dialog, &ps);
}

void draw_item(HWND dialog, const DRAWITEMSTRUCT& item) {
    const DialogObjects* o = objects_of(dialog);
    if (!o) return;
    const HBRUSH swatch = o->swatches[size_t((item.CtlID - kFirstColorButton) & 15)];
    if (o->face && swatch) draw_color_button(item, o->face, swatch);
}

UINT colour_type(LPARAM lParam) {
    const auto* info = reinterpret_cast<const CTLCOLOR*>(lParam);
    return info ? info->type : CTLCOLOR_MSGBOX;
}

}  // namespace

// [SECTION] Procedures
BOOL CREATECOLORDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        start(dialog, reinterpret_cast<DialogObjects*>(lParam));
        return TRUE;  // the first tab stop, Cancel, gets the focus
    case WM_COMMAND: return on_command(dialog, LOWORD(wParam));
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || !is_color_button(int(item->CtlID))) return FALSE;
        draw_item(dialog, *item);
        return TRUE;
    }
    case WM_PAINT: paint(dialog); return FALSE;
    case WM_CTLCOLOR: {
        const DialogObjects* o = objects_of(dialog);
        if (!o || colour_type(lParam) == CTLCOLOR_MSGBOX) return FALSE;
        return dialogs::face_colours(reinterpret_cast<HDC>(wParam), o->request.face_brush);
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
        end_dialog(dialog, IDCANCEL);  // the background is not read
        return TRUE;
    default: return FALSE;
    }
}

LRESULT SUBCLASSCB(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    const DialogObjects* objects = objects_of(GetParent(combo));
    if (message == WM_CTLCOLOR) {
        const UINT type = colour_type(lParam);
        if (!objects || (type != CTLCOLOR_EDIT && type != CTLCOLOR_LISTBOX)) return 0;
        dialogs::face_colours(reinterpret_cast<HDC>(wParam), objects->request.face_brush);
        return reinterpret_cast<LRESULT>(objects->request.face_brush);
    }
    const WNDPROC previous = objects ? objects->previous_combo_proc : nullptr;
    if (!previous) return DefWindowProc(combo, message, wParam, lParam);
    return CallWindowProc(previous, combo, message, wParam, lParam);
}

CreateColorResult run_create_color_dialog(const CreateColorRequest& request) {
    register_create_color_template();
    CreateColorResult result;
    result.random_background_color = request.random_background_color;
    DialogObjects objects(request, result);
    DialogBoxParam(request.instance, kCreateColorTemplate, request.owner, CREATECOLORDLGPROC,
                   reinterpret_cast<LPARAM>(&objects));
    return result;
}

}  // namespace coloreditor
