// The file chooser's dialog template, in dialog units: File Name over the file list on the
// left, the directory path over the directory list on the right, the type and places
// drop-downs under them, OK and Cancel on the right edge.
#include "commdlg/file_dialog.h"
#include "user/resources.h"

namespace win::commdlg {
namespace {

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kList = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | kTab;

constexpr DialogItemTemplate kItems[] = {
    {"static", "File &Name:", kFileNameLabelId, 6, 6, 90, 9, SS_LEFT},
    {"edit", "", kFileNameEditId, 6, 16, 90, 12, WS_BORDER | ES_AUTOHSCROLL | kTab},
    {"listbox", "", kFileListId, 6, 32, 90, 72, kList | LBS_SORT},
    {"static", "&Directories:", kDirectoryLabelId, 104, 6, 110, 9, SS_LEFT},
    {"static", "", kDirectoryPathId, 104, 18, 110, 9, SS_LEFTNOWORDWRAP | SS_NOPREFIX},
    {"listbox", "", kDirectoryListId, 104, 32, 110, 72, kList},
    {"static", "List Files of &Type:", kTypeLabelId, 6, 108, 90, 9, SS_LEFT},
    {"combobox", "", kTypeComboId, 6, 118, 90, 60, CBS_DROPDOWNLIST | WS_VSCROLL | kTab},
    {"static", "&Places:", kPlacesLabelId, 104, 108, 110, 9, SS_LEFT},
    {"combobox", "", kPlacesComboId, 104, 118, 110, 50, CBS_DROPDOWNLIST | kTab},
    {"button", "OK", IDOK, 222, 6, 50, 14, BS_DEFPUSHBUTTON | kTab},
    {"button", "Cancel", IDCANCEL, 222, 24, 50, 14, BS_PUSHBUTTON | kTab},
};

constexpr DialogTemplate kTemplate = {
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    278,
    136,
    "Open",
    "MS Sans Serif",
    8,
    kItems,
};

}  // namespace

void RegisterFileDialogTemplate() {
    static bool registered = false;
    if (registered) return;
    RegisterDialogResource(kFileDialogTemplate, &kTemplate);
    registered = true;
}

}  // namespace win::commdlg
