// The dialog templates of tervix's own dialogs, in dialog units: "AboutDialogBox" and
// "ConfigureDialogBox" (Preferences). Template order is the tab order.
#include "platform/windows.h"
#include "resources/resources.h"

namespace resources {

namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;
// Marks items that carry no id, here the plain labels.
constexpr int kNoId = -1;
// Both dialogs share this style. Only the About template adds WS_VISIBLE to it.
constexpr win::DWORD kDialogStyle =
    win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU | win::DS_MODALFRAME;
// Push buttons of the Preferences dialog can all be reached with Tab.
constexpr win::DWORD kButton = win::BS_PUSHBUTTON | win::WS_TABSTOP;
// With ES_AUTOHSCROLL, a path longer than the 157-unit field scrolls sideways instead of being cut
// off.
constexpr win::DWORD kDirectoryField = win::ES_LEFT | win::ES_AUTOHSCROLL | win::WS_TABSTOP;

// Ids 256 and 512 mark the icon and an empty text area. Id 1, the platform's usual OK id, is the
// default button and starts a group.
constexpr DialogItemTemplate kAboutItems[] = {
    {"static", "", 256, 19, 9, 16, 16, win::SS_ICON},
    {"static", "TERVIX Version 2.10", kNoId, 49, 15, 89, 8, win::SS_LEFTNOWORDWRAP},
    {"static", "", 512, 6, 38, 136, 50, win::SS_LEFT},
    {"button", "OK", 1, 54, 94, 40, 14, win::BS_DEFPUSHBUTTON | win::WS_TABSTOP | win::WS_GROUP},
};
// Every item fits inside 148 by 114. For example, the widest text area ends at 6 + 136 = 142, and
// the OK button's bottom lies at 94 + 14 = 108.
constexpr DialogTemplate kAboutDialog{kDialogStyle | win::WS_VISIBLE,
                                      111,
                                      26,
                                      148,
                                      114,
                                      "About TERVIX",
                                      "MS Sans Serif",
                                      8,
                                      kAboutItems};

// Cancel uses id 2, the platform's usual Cancel id, and it comes first in the list, so it leads
// the tab order. The labeled edit fields use ids 259 to 262 in order, and Save (263) closes the
// list.
constexpr DialogItemTemplate kConfigureItems[] = {
    {"button", "Cancel", 2, 133, 135, 42, 18, kButton},
    {"button", "Viewer...", 256, 8, 15, 64, 14, kButton},
    {"static", "", 257, 80, 17, 153, 10, win::SS_LEFT | win::SS_NOPREFIX},
    {"static", "", 258, 7, 42, 226, 85, win::SS_LEFT},
    {"static", "Source", kNoId, 14, 57, 50, 8, win::SS_LEFT},
    {"edit", "", 259, 68, 56, 157, 10, kDirectoryField},
    {"static", "Destination", kNoId, 14, 73, 50, 8, win::SS_LEFT},
    {"edit", "", 260, 68, 72, 157, 10, kDirectoryField},
    {"static", "Background", kNoId, 14, 89, 50, 8, win::SS_LEFT},
    {"edit", "", 261, 68, 88, 157, 10, kDirectoryField},
    {"static", "Color", kNoId, 14, 105, 50, 8, win::SS_LEFT},
    {"edit", "", 262, 67, 104, 157, 10, kDirectoryField},
    {"button", "&Save", 263, 60, 135, 42, 18, kButton},
};
// Unlike the About template, this one leaves out WS_VISIBLE.
constexpr DialogTemplate kConfigureDialog{
    kDialogStyle, 85, 45, 240, 159, "Preferences", "MS Sans Serif", 8, kConfigureItems};

}  // namespace

// register_tervix_resources calls this as its last step.
void register_tervix_dialogs() {
    win::RegisterDialogResource("AboutDialogBox", &kAboutDialog);
    win::RegisterDialogResource("ConfigureDialogBox", &kConfigureDialog);
}

}  // namespace resources
