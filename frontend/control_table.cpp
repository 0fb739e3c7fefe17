#include "frontend/control_table.h"

#include <cstring>

#include "frontend/keyboard_navigation.h"

namespace frontend {

using namespace win;

namespace {
constexpr DWORD kButton = BS_PUSHBUTTON;
constexpr DWORD kRadio = BS_RADIOBUTTON;  // the program sets the check marks itself
constexpr DWORD kField = ES_LEFT;         // no border, no horizontal scrolling
}  // namespace

const std::array<ControlEntry, kControlCount> kControlTable{{
    {"button", "&Source File...", kCmdSourceFile, 20, 20, 138, 23, kButton},
    {"button", "&Destination File...", kCmdDestinationFile, 20, 50, 138, 23, kButton},
    {"button", "&Background File...", kCmdBackgroundFile, 20, 80, 138, 23, kButton | WS_DISABLED},
    {"button", "&Color File...", kCmdColorFile, 20, 110, 138, 23, kButton | WS_DISABLED},
    {"button", "C&reate Color...", kCmdCreateColor, 20, 140, 138, 23, kButton | WS_DISABLED},
    {"edit", "", kCmdPatternWidth, 310, 145, 38, 17, kField},
    {"edit", "", kCmdPixelDensity, 310, 171, 38, 17, kField},
    {"edit", "", kCmdDepthFactor, 310, 197, 38, 17, kField},
    {"edit", "", kCmdPixelsPerInch, 310, 223, 38, 17, kField},
    {"button", "Black && White RDS", kCmdBlackWhite, 45, 268, 200, 22, kRadio},
    {"button", "Random Color RDS", kCmdRandomColor, 45, 290, 200, 22, kRadio},
    {"button", "Custom Color RDS", kCmdCustomColor, 45, 312, 200, 22, kRadio},
    {"button", "Dual-Image Stereogram", kCmdDualImage, 45, 334, 200, 22, kRadio},
    {"button", "&Generate", kCmdGenerate, 379, 5, 80, 26, kButton},
    {"button", "E&xit", kCmdExit, 379, 37, 80, 26, kButton},
}};

namespace {

// "MS Sans Serif", or when the layer cannot make it, whatever face it chooses.
HFONT create_font(int height, int width, int weight) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfWeight = weight;
    std::strncpy(font.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    if (HFONT made = CreateFontIndirect(&font)) return made;
    font.lfFaceName[0] = '\0';
    return CreateFontIndirect(&font);
}

// The status line's font: a 4-pixel request, which the font mapper answered with the smallest
// size of the face, a 13-pixel cell. Asked for that size directly, as a scalable face would
// otherwise draw unreadable 4-pixel text.
constexpr int kStatusFontHeight = 13;
constexpr int kStatusFontWeight = 500;
constexpr int kLabelFontHeight = 14;

}  // namespace

void create_controls(HWND parent) {
    FrontState& s = front();
    for (size_t i = 0; i < kControlTable.size(); ++i) {
        const ControlEntry& c = kControlTable[i];
        s.controls[i] = CreateWindow(c.class_name, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x,
                                     c.y, c.width, c.height, parent,
                                     reinterpret_cast<HMENU>(intptr_t(c.id)), s.instance, nullptr);
    }
    for (int i = kBlackWhiteButton; i <= kDualImageButton; ++i)
        SendMessage(control_handle(i), BM_SETCHECK, i == kBlackWhiteButton ? 1 : 0, 0);
    for (size_t i = 0; i < s.controls.size(); ++i)
        if (s.controls[i]) s.previous_procs[i] = SetWindowProc(s.controls[i], SUBCLASS);

    s.label_font = create_font(kLabelFontHeight, 0, FW_BOLD);
    s.status_font = create_font(kStatusFontHeight, 0, kStatusFontWeight);
    if (s.label_font)
        for (HWND control : s.controls)
            if (control) SendMessage(control, WM_SETFONT, WPARAM(s.label_font), FALSE);
}

void delete_fonts() {
    FrontState& s = front();
    if (s.status_font) DeleteObject(s.status_font);
    if (s.label_font) DeleteObject(s.label_font);
    s.status_font = s.label_font = nullptr;
}

}  // namespace frontend
