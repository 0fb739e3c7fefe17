// Writing colour files from the dialog: the Foreground list becomes a gradient through its
// colours in list order, in bands of equal height from the top of the picture (0) to the bottom
// (100), one set of band lines per component (red, then green, then blue); the Background combo
// box gives the last line, which has no line end. Lines end with CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "coloreditor/create_color_dialog.h"

namespace coloreditor {

// [SECTION] Limits and messages
inline constexpr int kNoBackground = -1;  // nothing selected in the Background combo box
inline constexpr const char* kBadEntryMessage = "Unable to read color entries";
inline constexpr const char* kOpenFailedMessage = "Unable to open color file";
inline constexpr const char* kWriteFailedMessage = "Unable to write color file";
inline constexpr const char* kBadBackgroundMessage = "Unable to read background color";

// The colours of the last list written, as indices into the named colour table. Program-wide:
// it outlives the dialog, and a list of fewer than two entries takes its band from slot 0.
using ChosenColors = std::array<int16_t, kMaxForegroundColors>;
ChosenColors& chosen_colors();

// [SECTION] Text of the file
// The band lines for `count` chosen colours: with two or more, band k runs from colour k to
// colour k + 1 over the lines (k * 100) / (count - 1) to ((k + 1) * 100) / (count - 1), in 16-bit
// divisions that truncate; with fewer, one flat band of slot 0 over 0 to 100.
std::string band_lines(const ChosenColors& chosen, int count);
// "BLACK r g b" with the named colour's percentages, "BLACK 0 0 0" for kNoBackground; no line end.
std::string background_line(int color);

// [SECTION] Operations on the open dialog
// Writes the file at `path` from the dialog's lists. Returns 1, or 0 after its own message box
// owned by the dialog; a failed write (a background that names no colour included) leaves the
// file at `path` as it was, or none. Sets `*background_color` when the background names a
// colour, before the file is written.
int write_color_file(win::HWND dialog, const char* path, int16_t* background_color);
// Takes the selected background into `*background_color`. Returns 1 (also with nothing selected,
// the colour then unchanged), or 0 after a message when the text names no colour.
int read_background(win::HWND dialog, int16_t* background_color);

}  // namespace coloreditor
