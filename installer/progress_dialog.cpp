/*
 * Drives the progress dialog through two presses of its OK button. The first press copies the
 * files, reporting through the bar and three text lines, then writes the settings file. The second
 * press creates the Program Manager groups and closes the dialog. The shared installer state holds
 * the dialog handle, a busy flag that makes OK do nothing while a phase runs, and the phase number
 * that picks which phase comes next. The line and bar helpers do nothing once the handle is
 * cleared, so the copy and group code may call them whether or not the dialog is open.
 */
#include "installer/progress_dialog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "installer/common_look.h"
#include "installer/copy_engine.h"
#include "installer/copy_events.h"
#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/progman_client.h"
#include "installer/progress_bar.h"

namespace installer {

using namespace win;

namespace {

constexpr int kPanel = 202;

// Handed to run_copy_jobs: the total it reports becomes the bar's range before the copying
// advances the bar.
void start_progress(int total, void*) { send_to_progress_bar(kBarSetRange, WPARAM(total)); }

void run_copy_phase() {
    InstallerState& state = installer_state();
    char text[kSharedTextSize];
    // All loads share one buffer; each text is used by set_progress_line before the next load
    // overwrites it.
    set_progress_line(kProgressLine1, load_text(kTextCopyingFiles, text));
    SetDlgItemText(state.progress_dialog, kProgressLine2, "");
    set_progress_line(kProgressLine3, load_text(kTextPressF3, text));
    state.busy = true;
    const CopyEvents events{installer_copy_event, nullptr};
    // The phase moves to 1 only when the copy jobs report success, so after a failure the next OK
    // runs the copy again.
    if (run_copy_jobs(load_text(kTextCopySections, text), events, start_progress)) state.phase = 1;
    state.busy = false;
    // The settings file is written whether the copy succeeded or not.
    write_settings_file();
    set_progress_line(kProgressLine1, load_text(kTextFilesCopied, text));
    set_progress_line(kProgressLine2, load_text(kTextReadyForGroup, text));
    set_progress_line(kProgressLine3, load_text(kTextClickContinue, text));
}

void run_group_phase() {
    installer_state().busy = true;
    create_program_groups();
    installer_state().busy = false;
    close_progress_dialog();
}

}  // namespace

void close_progress_dialog() {
    HWND dialog = installer_state().progress_dialog;
    // The handle is forgotten before DestroyWindow, so line and bar updates made from then on do
    // nothing; IsWindow skips a window that is already gone.
    installer_state().progress_dialog = nullptr;
    if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
}

void set_progress_line(int id, const char* format, ...) {
    if (installer_state().progress_dialog == nullptr) return;
    char line[kProgressLineSize];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to kProgressLineSize - 1 characters.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    SetDlgItemText(installer_state().progress_dialog, id, line);
}

void send_to_progress_bar(UINT message, WPARAM wParam) {
    if (installer_state().progress_dialog != nullptr)
        SendDlgItemMessage(installer_state().progress_dialog, kProgressBarId, message, wParam, 0);
}

void write_settings_file() {
    const std::string& dir = install_directories().installation;
    const std::string file = join_path(dir, "tervix.ini");
    char system_dir[MAX_PATH_LEN + 1];
    GetWindowsDirectory(system_dir, sizeof system_dir);
    const std::string viewer = join_path(system_dir, "pbrush.exe");
    WritePrivateProfileString("files", "viewer", viewer.c_str(), file.c_str());
    // All four directory keys get the installation directory itself.
    for (const char* key : {"source", "destination", "background", "color"})
        WritePrivateProfileString("directories", key, dir.c_str(), file.c_str());
}

BOOL PRODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL result = FALSE;
    // When the shared look code handles a message, its result is returned and nothing below runs.
    if (handle_common_look(dialog, message, wParam, lParam, kPanel, kProgressBarId, 1, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        // Each opening of the dialog starts at phase 0 with busy cleared.
        installer_state().progress_dialog = dialog;
        installer_state().busy = false;
        installer_state().phase = 0;
        center_dialog(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // An OK that arrives while a phase runs is answered but ignored.
            if (installer_state().busy) return TRUE;
            if (installer_state().phase == 0)
                run_copy_phase();
            else
                run_group_phase();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            post_exit_request();
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        // The handle is cleared only while it still names this dialog, so a handle already cleared
        // or replaced is left as it is.
        if (installer_state().progress_dialog == dialog)
            installer_state().progress_dialog = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace installer
