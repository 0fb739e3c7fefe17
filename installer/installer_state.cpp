/*
 * Keeps the installer's one state object, loads string-table texts, shows its message boxes, and
 * turns Exit requests and SIGTERM into end_installation, which closes the progress dialog and then
 * the main window.
 */
#include "installer/installer_state.h"

#include <csignal>

#include "installer/progress_dialog.h"

namespace installer {

using namespace win;

InstallerState& installer_state() {
    static InstallerState state;
    return state;
}

const char* load_text(UINT id, std::span<char> buffer) {
    // An empty span means the shared buffer, whose text the next such call overwrites.
    if (buffer.empty()) buffer = installer_state().text;
    // An unknown id yields an empty string rather than stale text.
    if (LoadString(installer_state().instance, id, buffer.data(), int(buffer.size())) == 0)
        buffer[0] = '\0';
    return buffer.data();
}

namespace {

int installer_box(UINT id, UINT buttons) {
    char caption[kSharedTextSize], text[kSharedTextSize];
    return MessageBox(nullptr, load_text(id, text), load_text(kTextErrorCaption, caption),
                      buttons | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

}  // namespace

bool confirm(UINT id) { return installer_box(id, MB_YESNO | MB_DEFBUTTON2) == IDYES; }
void show_error(UINT id) { installer_box(id, MB_OK); }

void post_exit_request() {
    PostMessage(installer_state().main_window, WM_COMMAND, kExitRequest, 0);
}

void on_exit_request() {
    // Prevents a second question while the first is open, since the modal box keeps dispatching
    // messages.
    if (installer_state().confirming_exit) return;
    installer_state().confirming_exit = true;
    const bool yes = confirm(kTextExitConfirm);
    installer_state().confirming_exit = false;
    if (yes) end_installation();
}

namespace {

constexpr UINT kTerminateTimer = 1;
constexpr UINT kTerminateCheckMs = 100;
volatile sig_atomic_t terminate_requested = 0;

// The handler only sets the flag; the timer checks it every 100 ms.
void note_terminate(int) { terminate_requested = 1; }

}  // namespace

void watch_for_terminate(HWND main_window) {
    struct sigaction action {};
    action.sa_handler = note_terminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    SetTimer(main_window, kTerminateTimer, kTerminateCheckMs, nullptr);
}

bool on_terminate_timer(WPARAM timer) {
    if (timer != kTerminateTimer) return false;
    if (terminate_requested) end_installation();
    return true;
}

void end_installation() {
    close_progress_dialog();
    // Destroying the window makes WM_DESTROY clear main_window and post the quit message.
    if (installer_state().main_window != nullptr) DestroyWindow(installer_state().main_window);
}

}  // namespace installer
