// The installer's resources: the string table, the dialog templates 11, 400, 13, 16 and 19
// (dialog units, font 8-point "MS Sans Serif"), icon 1 and the banner.
#include <array>

#include "installer/banner.h"
#include "installer/installer_state.h"
#include "installer/progress_bar.h"

namespace installer {

using namespace win;

namespace {

// One string-table entry: register_installer_resources registers each text under its id, where
// load_text finds it.
struct TextEntry {
    UINT id;
    const char* text;
};

// The ids must match the TextId values in installer_state.h; some entries are not messages but
// keys and section names for script lookups, such as 434, which space_check_passes reads to find
// the needed space, and 437, the default-directory key.
constexpr std::array kTexts = {
    TextEntry{317, "Copying %s"},
    TextEntry{329, "disks"},
    TextEntry{332, "app.copy.sections"},
    TextEntry{333, "Install is copying files..."},
    TextEntry{354, "progman.groups"},
    TextEntry{355, "Press F3 to exit Install."},
    TextEntry{359,
              "Insufficient disk space. Exit Install and delete one or more files to "
              "increase available disk space.\n"},
    TextEntry{372, "Unable to open INSTALL.INF."},
    TextEntry{393,
              "Insufficient memory to run Install. Close one or more applications to "
              "increase available memory and try again."},
    TextEntry{432,
              "TERVIX installation is not yet complete.\nAre you sure you want to exit "
              "Install ?"},
    TextEntry{433, "Install Error"},
    TextEntry{434, "needed.space.minspace"},
    TextEntry{435, "Insufficent disk space on specified destination drive."},
    TextEntry{436, "install.inf"},
    TextEntry{437, "data.defdir"},
    TextEntry{438, "TERVIX Installation complete."},
    TextEntry{439, "TERVIX files copied."},
    TextEntry{440, "Install is ready to create TERVIX group."},
    TextEntry{441, "Click continue..."},
    TextEntry{442,
              "Please enter the full path of the destination directory (starting with / or ~/)."},
    TextEntry{443, "The destination directory lies under a file, not a directory."},
    TextEntry{444, "The destination directory cannot be created or written to."},
    TextEntry{445,
              "The files of this disk cannot be copied without it.\nDo you want to stop Install ?"},
    TextEntry{20000, "DOS Error #%d"},
    TextEntry{20002, "File not found. Unable to copy file."},
    TextEntry{20003, "Path not found. Unable to copy file."},
    TextEntry{20004, "Too many open files."},
    TextEntry{20005, "Access denied. Unable to copy file."},
    TextEntry{20008, "Insufficient memory."},
    TextEntry{20015, "Disk drive invalid."},
    TextEntry{20029, "Write error. Unable to copy file."},
    TextEntry{20032, "Network error. Unable to copy file."},
};

// Control styles shared by the templates below; kDefaultButton marks the button that Enter
// presses.
constexpr DWORD kText = SS_LEFT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
// No border and no upper-casing (the file system is case-sensitive). Long paths scroll.
constexpr DWORD kPathField = ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
// Dialogs with this style alone have no system menu; the destination and progress dialogs add
// WS_SYSMENU.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// Each item is class, text, id, x, y, width, height and style in dialog units; here 201 is kPanel
// and 200 the directory field that WSINSTALLDLG fills and reads, while ids 1 and 2 reach it as
// IDOK and IDCANCEL.
constexpr std::array<DialogItemTemplate, 8> kDestinationItems = {{
    {"static", "", 201, 9, 9, 215, 93, kText},
    {"static",
     "Install will copy all TERVIX files into the following directory, which it will "
     "create on your hard disk.",
     103, 17, 17, 200, 20, kText},
    {"static",
     "If you want to install TERVIX in a different directory and/or drive. Enter the "
     "name of the directory.",
     104, 17, 39, 200, 20, kText},
    {"static", "Click Install...", 105, 17, 61, 200, 10, kText},
    {"static", "Copy to:", 107, 18, 81, 30, 8, kText},
    {"edit", "", 200, 51, 81, 160, 10, kPathField},
    {"button", "&Install", 1, 46, 110, 50, 16, kDefaultButton},
    {"button", "&Exit", 2, 138, 110, 50, 16, kButton},
}};

// Ids 4001 to 4003 are kProgressLine1 to kProgressLine3 and 401 is kProgressBarId; the bar's class
// is registered in start_installer, before this dialog can open.
constexpr std::array<DialogItemTemplate, 7> kProgressItems = {{
    {"static", "", 202, 6, 7, 197, 73, kText},
    {"static", "Install is ready to copy TERVIX files.", 4001, 15, 13, 180, 10, kText},
    {"static", "Click continue...", 4002, 15, 26, 180, 10, kText},
    {"static", "", 4003, 15, 39, 180, 10, kText},
    {kProgressBarClass, "", 401, 15, 56, 180, 15, 0},
    {"button", "&Continue", 1, 39, 87, 50, 16, kDefaultButton},
    {"button", "&Exit", 2, 120, 87, 50, 16, kButton},
}};

// The text has id -1, so no code addresses it; OK, id 1, is what COMPLETIONDLGPROC ends on.
constexpr std::array<DialogItemTemplate, 2> kCompletionItems = {{
    {"static", "TERVIX Installation complete.", -1, 4, 16, 153, 10, SS_CENTER},
    {"button", "OK", 1, 59, 39, 40, 16, kDefaultButton},
}};

// The SS_ICON item shows icon "#1", registered below with the other resources.
constexpr std::array<DialogItemTemplate, 7> kDiskItems = {{
    {"static", "", 204, 7, 8, 185, 66, kText},
    {"static", "Install needs the following disk.", 110, 41, 17, 142, 10, kText},
    {"static", "", 12, 41, 29, 142, 10, kText},
    {"edit", "", 11, 17, 54, 166, 10, kPathField},
    {"button", "OK", 1, 40, 80, 50, 16, kDefaultButton},
    {"button", "Cancel", 2, 109, 80, 50, 16, kButton},
    {"static", "#1", 105, 14, 17, 18, 20, SS_ICON},
}};

// The three buttons carry ids 5, 6 and 4, which the error dialog's procedure receives in
// WM_COMMAND.
constexpr std::array<DialogItemTemplate, 5> kErrorItems = {{
    {"static", "", 203, 7, 8, 175, 69, kText},
    {"static", "", 4001, 14, 17, 160, 50, kText},
    {"button", "&Retry", 5, 25, 83, 40, 16, kDefaultButton},
    {"button", "&Ignore", 6, 75, 83, 40, 16, kButton},
    {"button", "&Exit", 4, 125, 83, 40, 16, kButton},
}};

// Every dialog uses this face at 8 points; dialog units scale with the font.
constexpr const char* kFont = "MS Sans Serif";
// Template fields are style, x, y, width, height, caption, font, point size and items.
constexpr DialogTemplate kDestinationDialog{
    kDialog | WS_SYSMENU, 21, 36, 233, 133, kInstallerTitle, kFont, 8, kDestinationItems};
constexpr DialogTemplate kProgressDialog{kDialog | WS_SYSMENU, 49,    30, 210,           109,
                                         kInstallerTitle,      kFont, 8,  kProgressItems};
constexpr DialogTemplate kCompletionDialog{
    kDialog, 21, 36, 160, 62, kInstallerTitle, kFont, 8, kCompletionItems};
constexpr DialogTemplate kDiskDialog{kDialog,         21,    36, 199,       102,
                                     kInstallerTitle, kFont, 8,  kDiskItems};
// The only dialog whose caption is not kInstallerTitle.
constexpr DialogTemplate kErrorDialog{kDialog,           21,    36, 190,        106,
                                      "File Copy Error", kFont, 8,  kErrorItems};

}  // namespace

// Must run before start_installer: "#11", "#400", "#13", "InstallBmp" and "#1" are the names that
// DialogBox, LoadBitmap and LoadIcon ask for during start-up and the dialog sequence.
void register_installer_resources() {
    for (const TextEntry& entry : kTexts) RegisterStringResource(entry.id, entry.text);
    RegisterDialogResource("#11", &kDestinationDialog);
    RegisterDialogResource("#400", &kProgressDialog);
    RegisterDialogResource("#13", &kCompletionDialog);
    RegisterDialogResource("#16", &kDiskDialog);
    RegisterDialogResource("#19", &kErrorDialog);
    RegisterIconResource("#1", &installer_icon());
    RegisterBitmapResource("InstallBmp", &banner_image());
}

}  // namespace installer
