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

void StartProgress(int total, void*) {
    SendToProgressBar(kBarSetRange, WPARAM(total));
}

void RunCopyPhase() {
    InstallerState& state = State();
    char text[kSharedTextSize];
    SetProgressLine(kProgressLine1, LoadText(kTextCopyingFiles, text));
    SetDlgItemText(state.progress_dialog, kProgressLine2, "");
    SetProgressLine(kProgressLine3, LoadText(kTextPressF3, text));
    state.busy = true;
    const CopyEvents events{InstallerCopyEvent, nullptr};
    if (RunCopyJobs(LoadText(kTextCopySections, text), events, StartProgress)) state.phase = 1;
    state.busy = false;
    WriteSettingsFile();
    SetProgressLine(kProgressLine1, LoadText(kTextFilesCopied, text));
    SetProgressLine(kProgressLine2, LoadText(kTextReadyForGroup, text));
    SetProgressLine(kProgressLine3, LoadText(kTextClickContinue, text));
}

void RunGroupPhase() {
    State().busy = true;
    CreateProgramGroups();
    State().busy = false;
    CloseProgressDialog();
}

}  // namespace

void CloseProgressDialog() {
    HWND dialog = State().progress_dialog;
    State().progress_dialog = nullptr;
    if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
}

void SetProgressLine(int id, const char* format, ...) {
    if (State().progress_dialog == nullptr) return;
    char line[kProgressLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    SetDlgItemText(State().progress_dialog, id, line);
}

void SendToProgressBar(UINT message, WPARAM wParam) {
    if (State().progress_dialog != nullptr)
        SendDlgItemMessage(State().progress_dialog, kProgressBarId, message, wParam, 0);
}

void WriteSettingsFile() {
    const std::string& dir = Directories().installation;
    const std::string file = JoinPath(dir, "tervix.ini");
    char system_dir[MAX_PATH_LEN + 1];
    GetWindowsDirectory(system_dir, sizeof system_dir);
    const std::string viewer = JoinPath(system_dir, "pbrush.exe");
    WritePrivateProfileString("files", "viewer", viewer.c_str(), file.c_str());
    for (const char* key : {"source", "destination", "background", "color"})
        WritePrivateProfileString("directories", key, dir.c_str(), file.c_str());
}

BOOL PRODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL result = FALSE;
    if (HandleCommonLook(dialog, message, wParam, lParam, kPanel, kProgressBarId, 1, &result))
        return result;
    switch (message) {
        case WM_INITDIALOG:
            State().progress_dialog = dialog;
            State().busy = false;
            State().phase = 0;
            CenterDialog(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                if (State().busy) return TRUE;
                if (State().phase == 0) RunCopyPhase();
                else RunGroupPhase();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                PostExitRequest();
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            if (State().progress_dialog == dialog) State().progress_dialog = nullptr;
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace installer
