// The main window's state: one record for the whole program, alive from start to end. It holds
// the window and its fifteen controls, the drawing objects made at start, the focus holder, the
// status index, the file selections and the settings that the front end gives the engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/job.h"
#include "engine/settings.h"
#include "platform/windows.h"

namespace frontend {

// [SECTION] Names and sizes
inline constexpr const char* kProgramName = "TERVIX";  // class name, window title, captions
inline constexpr const char* kMenuName = "TervixMenu";
inline constexpr int kClientWidth = 475;
inline constexpr int kWindowHeight = 435;  // menu bar and client area together
inline constexpr int kStyleCount = 4;

// [SECTION] The fifteen controls, in creation order. The status text of a control is its
// position here plus one, so the status index of a control is `role + 1`.
enum Control : int {
    kSourceButton,
    kDestinationButton,
    kBackgroundButton,
    kColorButton,
    kCreateColorButton,
    kPatternWidthField,
    kPixelDensityField,
    kDepthFactorField,
    kPixelsPerInchField,
    kBlackWhiteButton,
    kRandomColorButton,
    kCustomColorButton,
    kDualImageButton,
    kGenerateButton,
    kExitButton,
    kControlCount,
};
inline constexpr int kFieldCount = 4;  // the numeric fields, kPatternWidthField onwards

constexpr bool is_numeric_field(int control) {
    return control >= kPatternWidthField && control <= kPixelsPerInchField;
}
constexpr bool is_style_button(int control) {
    return control >= kBlackWhiteButton && control <= kDualImageButton;
}
constexpr int field_index(int control) { return control - kPatternWidthField; }

// [SECTION] Command IDs (a control sends its own ID)
enum Command : int {
    kCmdFileExit = 256,
    kCmdAbout = 768,
    kCmdHelpContents = 1024,
    kCmdHelpSearch = 1280,
    kCmdViewSource = 1792,
    kCmdViewDestination = 2048,
    kCmdViewBackground = 2304,
    kCmdBrowse = 2560,
    kCmdPreferences = 2816,
    kCmdDiverging = 3072,
    kCmdConverging = 3328,
    kCmdEnableFilter = 3584,
    kCmdDisableFilter = 3840,
    kCmdMaximizeDepth = 4096,
    kCmdMaximizeQuality = 4352,
    kCmdUseRed = 4608,
    kCmdAddGuideDots = 4864,
    kCmdNoGuideDots = 5120,
    kCmdUseGreen = 5376,
    kCmdUseBlue = 5632,
    kCmdExit = 5888,
    kCmdGenerate = 6144,
    kCmdSourceFile = 6400,
    kCmdDestinationFile = 6656,
    kCmdBackgroundFile = 6912,
    kCmdColorFile = 7168,
    kCmdCreateColor = 7424,
    kCmdPatternWidth = 7680,
    kCmdPixelDensity = 7936,
    kCmdDepthFactor = 8192,
    kCmdPixelsPerInch = 8448,
    kCmdBlackWhite = 8704,
    kCmdRandomColor = 8960,
    kCmdCustomColor = 9216,
    kCmdDualImage = 9472,
    kCmdInvertDepth = 9728,  // Options, "Invert Depth": near and far swapped as the source is read
    // Options, sub-pixels per pixel: "Oversample Off", "Oversample 2", "4" and "8".
    kCmdOversampleOff = 9984,
    kCmdOversample2 = 10240,
    kCmdOversample4 = 10496,
    kCmdOversample8 = 10752,
    kCmdHiddenSurfaces = 11008,  // Options, "Hidden Surfaces"
};

// [SECTION] Status texts: index 0 clears the line; 1-15 describe the controls; 16 tells that
// a job was stopped.
inline constexpr int kStatusEmpty = 0;
inline constexpr int kStatusGenerate = 14;
inline constexpr int kStatusExit = 15;
inline constexpr int kStatusStopped = 16;  // a job ended by Escape
constexpr int status_of(int control) { return control + 1; }

// [SECTION] File selections
enum FileKind : int { kSourceFile, kDestinationFile, kBackgroundFile, kColorFile, kFileKindCount };

struct FileSelection {
    std::string path;      // full path, empty when nothing was chosen
    std::string title;     // name and extension only
    int16_t is_targa = 0;  // for the colour file unused; the destination's lives in the settings
};

// Preferences: the image viewer and where each chooser starts (read from the settings file).
struct Preferences {
    std::string settings_file;
    std::string program_directory;
    std::string viewer;
    std::array<std::string, kFileKindCount> directories;  // by FileKind
    // An installed program (its folder not writable, like /usr/bin) starts the choosers that the
    // settings file names no folder for in the folder it was started from, and its destination
    // chooser in the source's folder; the program's own folder serves otherwise.
    bool installed = false;
    // The folder was named by the settings file, or a file was chosen or dropped in this run.
    std::array<bool, kFileKindCount> folder_named{};
};

// [SECTION] The record
struct FrontState {
    win::HINSTANCE instance = nullptr;
    win::HWND main_window = nullptr;
    win::HMENU menu = nullptr;

    // Screen metrics, read once at start.
    int screen_width = 0, screen_height = 0;
    int border_width = 0, border_height = 0, caption_height = 0;

    // Made at start, released when the window is destroyed.
    win::HBRUSH face_brush = nullptr;
    std::array<win::HICON, kStyleCount> style_icons{};
    win::HICON current_icon = nullptr;
    win::HFONT label_font = nullptr;
    win::HFONT status_font = nullptr;

    std::array<win::HWND, kControlCount> controls{};
    std::array<win::WNDPROC, kControlCount> previous_procs{};

    win::HWND focus_holder = nullptr;
    int status_index = kStatusExit;
    std::array<bool, kFieldCount> field_active{true, true, true, true};

    std::array<FileSelection, kFileKindCount> files;
    Preferences preferences;

    // What the engine is given, and what it keeps from one job to the next in a run.
    engine::Settings settings;
    engine::EngineState engine;
};

// The program's one state record.
FrontState& front();

// Enables a menu command of the main window, or greys and disables it.
void enable_menu_command(int id, bool enabled);

// The control with this handle, or -1 when it is none of the fifteen.
int control_of(win::HWND hwnd);
inline win::HWND control_handle(int control) { return front().controls[size_t(control)]; }

}  // namespace frontend
