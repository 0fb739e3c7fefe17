#include "installer/installer_state.h"

#include "installer/progress_dialog.h"

namespace installer {

using namespace win;

InstallerState& State() {
    static InstallerState state;
    return state;
}

const char* LoadText(UINT id, std::span<char> buffer) {
    if (buffer.empty()) buffer = State().text;
    if (LoadString(State().instance, id, buffer.data(), int(buffer.size())) == 0) buffer[0] = '\0';
    return buffer.data();
}

namespace {

int InstallerBox(UINT id, UINT buttons) {
    char caption[kSharedTextSize], text[kSharedTextSize];
    return MessageBox(nullptr, LoadText(id, text), LoadText(kTextErrorCaption, caption),
                      buttons | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

}  // namespace

bool Confirm(UINT id) { return InstallerBox(id, MB_YESNO | MB_DEFBUTTON2) == IDYES; }
void ShowError(UINT id) { InstallerBox(id, MB_OK); }

void PostExitRequest() {
    PostMessage(State().main_window, WM_COMMAND, kExitRequest, 0);
}

void OnExitRequest() {
    if (State().confirming_exit) return;
    State().confirming_exit = true;
    const bool yes = Confirm(kTextExitConfirm);
    State().confirming_exit = false;
    if (!yes) return;
    CloseProgressDialog();
    if (State().main_window != nullptr) DestroyWindow(State().main_window);
}

}  // namespace installer
