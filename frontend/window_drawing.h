// The main window's own drawing: the raised panel, sunken file boxes and field frames, the etched
// "Output Style" group, the framed style icon, the field labels and the status line that doubles
// as the progress bar. Every routine may run outside painting: it takes its own device context
// and deletes every pen and brush it made before it returns.
#pragma once

#include <string_view>

#include "frontend/front_state.h"

namespace frontend {

// [SECTION] Geometry, client-area pixels
inline constexpr win::RECT kRaisedPanel{6, 6, 362, 376};
inline constexpr std::array<win::RECT, kFileKindCount> kFileBoxes{
    {{171, 20, 348, 42}, {171, 50, 348, 72}, {171, 80, 348, 102}, {171, 110, 348, 132}}};
inline constexpr std::array<win::RECT, kFieldCount> kFieldFrames{
    {{307, 143, 348, 162}, {307, 169, 348, 188}, {307, 195, 348, 214}, {307, 221, 348, 240}}};
inline constexpr std::array<win::POINT, kFieldCount> kLabelPositions{
    {{172, 145}, {172, 171}, {172, 197}, {172, 223}}};
inline constexpr std::array<std::string_view, kFieldCount> kLabels{"Pattern Width", "Pixel Density",
                                                                   "Depth Factor", "Pixels/Inch"};
inline constexpr win::RECT kStyleGroupOuter{20, 252, 347, 361};
inline constexpr win::POINT kStyleGroupCaption{30, 246};
inline constexpr win::RECT kStyleIconFrame{270, 287, 310, 327};
inline constexpr int kStyleIconFrameWidth = 4;
inline constexpr win::POINT kStyleIcon{274, 291};
inline constexpr int kProgressWidth = 452;  // the bar's full width in pixels

// [SECTION] Status texts
inline constexpr int kStatusTextCount = 17;
extern const std::array<std::string_view, kStatusTextCount> kStatusTexts;

// [SECTION] Operations on the main window
void paint_main_window(win::HWND hwnd);
// Clears the status area, writes status text `index` and makes it the status index; index 0
// only clears (the status index keeps its value).
void draw_status_line(int index);
void clear_status_area();
// The progress bar after line `line` (0-based) of `lines`.
void show_progress(int line, int lines);
// Refills a file box and writes `text` in it (nothing for an empty text).
void redraw_file_box(FileKind box, std::string_view text);
void draw_labels();
void draw_style_icon();

// The status line drawn into a context the caller holds (painting).
void draw_status_line_on(win::HDC hdc, int index);

// Shadow on the left and top, highlight on the right and bottom of (left, top) - (right, bottom).
void draw_sunken_frame(win::HDC hdc, const win::RECT& r);

}  // namespace frontend
