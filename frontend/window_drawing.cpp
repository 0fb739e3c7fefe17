// Painting the main window: the raised panel, the sunken boxes and frames, the "Output Style"
// group, the status frame, the framed style icon and the labels, all in the system's 3-D colours.
#include "frontend/window_drawing.h"

#include "dialogs/dialog_frames.h"
#include "dialogs/drawing.h"

namespace frontend {

using namespace win;

// [SECTION] Helpers
void draw_sunken_frame(HDC hdc, const RECT& r) {
    // The shadow runs up the left and along the top, and the highlight runs down the right and
    // back along the bottom, so the box looks pressed in; draw_raised_panel swaps the two colours.
    const POINT shadow[] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
    const POINT light[] = {{r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNSHADOW), shadow, 3);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light, 3);
}

namespace {

// [SECTION] Parts of the picture
void draw_raised_panel(HDC hdc) {
    const RECT& p = kRaisedPanel;
    const POINT light[] = {{p.left, p.bottom}, {p.left, p.top}, {p.right, p.top}};
    const POINT shadow[] = {{p.right, p.top}, {p.right, p.bottom}, {p.left, p.bottom}};
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light, 3);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNSHADOW), shadow, 3);
}

// The title is clipped to the box: file names here can be far longer than the box is wide, and
// would otherwise run over the Generate and Exit buttons.
void fill_file_box(HDC hdc, const RECT& box, std::string_view text) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // One pixel in from each side, so the fill does not cover the sunken frame drawn on the box's
    // own edges.
    const RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    dialogs::outlined_rectangle(hdc, face, face, inside);
    if (text.empty()) return;
    // The label font is used only when one was made, and the old font is put back so the context
    // is left as it was found.
    HGDIOBJ old_font = front().label_font ? SelectObject(hdc, front().label_font) : nullptr;
    SetBkColor(hdc, face);
    // The text starts 5 px in from the box corner and is clipped to the inside rectangle.
    ExtTextOut(hdc, box.left + 5, box.top + 5, ETO_CLIPPED, &inside, text.data(), int(text.size()),
               nullptr);
    if (old_font) SelectObject(hdc, old_font);
}

// The etched frame of the dialogs, with its caption at kStyleGroupCaption.
void draw_style_group(HDC hdc) {
    dialogs::draw_caption_frame(hdc, kStyleGroupOuter, "Output Style", front().label_font);
}

void draw_status_frame(HDC hdc, const RECT& c) {
    const int l = c.left, r = c.right, b = c.bottom;
    const POINT frame_line[] = {{l, b - 26}, {r, b - 26}};
    const POINT light_line[] = {{l, b - 25}, {r, b - 25}};
    const POINT shadow_top[] = {{l + 5, b - 22}, {r - 6, b - 22}};
    const POINT shadow_left[] = {{l + 5, b - 21}, {l + 5, b - 2}};
    const POINT light_right[] = {{r - 6, b - 22}, {r - 6, b - 3}};
    const POINT light_bottom[] = {{l + 6, b - 3}, {r - 5, b - 3}};
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_WINDOWFRAME), frame_line, 2);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light_line, 2);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNSHADOW), shadow_top, 2);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNSHADOW), shadow_left, 2);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light_right, 2);
    dialogs::draw_polyline(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), light_bottom, 2);
}

void draw_framed_style_icon(HDC hdc) {
    const RECT& f = kStyleIconFrame;
    HRGN region = CreateRectRgn(f.left, f.top, f.right, f.bottom);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    // The region and brush serve only this frame and are deleted at once; the frame is 4 px wide,
    // inside the 40 x 40 square at 270,287.
    FrameRgn(hdc, region, brush, kStyleIconFrameWidth, kStyleIconFrameWidth);
    DeleteObject(brush);
    DeleteObject(region);
    // The icon sits 4 px in from the frame's corner (274 = 270 + 4, 291 = 287 + 4); with no
    // current icon, only the frame is drawn.
    if (front().current_icon) DrawIcon(hdc, kStyleIcon.x, kStyleIcon.y, front().current_icon);
}

void draw_labels_on(HDC hdc) {
    const FrontState& s = front();
    for (size_t i = 0; i < kFieldCount; ++i) {
        // Labels of inactive fields are drawn in the shadow colour, so the labels show which
        // fields the style uses.
        SetTextColor(hdc, GetSysColor(s.field_active[i] ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
        dialogs::draw_text_on_face(hdc, s.label_font, kLabelPositions[i].x, kLabelPositions[i].y,
                                   kLabels[i]);
    }
}

}  // namespace

// [SECTION] Operations
void paint_main_window(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT c;
    GetClientRect(hwnd, &c);
    // The panel comes first, then the boxes and frames on it; the file boxes show the titles held
    // in the front state.
    draw_raised_panel(hdc);
    for (int kind = 0; kind < kFileKindCount; ++kind) {
        draw_sunken_frame(hdc, kFileBoxes[size_t(kind)]);
        fill_file_box(hdc, kFileBoxes[size_t(kind)], front().files[size_t(kind)].title);
    }
    for (const RECT& frame : kFieldFrames) draw_sunken_frame(hdc, frame);
    draw_style_group(hdc);
    draw_status_frame(hdc, c);
    // Repeats the last status text, since status_index changes only when a text is written.
    draw_status_line_on(hdc, front().status_index);
    draw_framed_style_icon(hdc);
    draw_labels_on(hdc);
    EndPaint(hwnd, &ps);
}

void redraw_file_box(FileKind box, std::string_view text) {
    // Works outside WM_PAINT: it takes and releases its own context, and does nothing when no
    // context is obtained.
    dialogs::WindowDC dc(front().main_window);
    if (dc.hdc) fill_file_box(dc.hdc, kFileBoxes[size_t(box)], text);
}

void draw_labels() {
    dialogs::WindowDC dc(front().main_window);
    if (dc.hdc) draw_labels_on(dc.hdc);
}

void draw_style_icon() {
    dialogs::WindowDC dc(front().main_window);
    if (dc.hdc) draw_framed_style_icon(dc.hdc);
}

}  // namespace frontend
