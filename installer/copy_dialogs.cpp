// The insert-disk prompt and the file copy error dialog.
#include <array>
#include <cstdio>
#include <cstring>

#include "installer/common_look.h"
#include "installer/copy_engine.h"
#include "installer/copy_events.h"
#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

namespace {

constexpr int kDiskPanel = 204, kDiskLabel = 12, kDiskDirectory = 11;
constexpr int kErrorPanel = 203, kErrorMessage = 4001;
constexpr int kRetryButton = 5, kIgnoreButton = 6, kExitButton = 4;
constexpr size_t kDiskValueSize = 168;
// The prompts end with their answer plus this, so that a dialog closed without a choice (the
// platform ends an unanswered dialog with IDCANCEL) never reads as "retry".
constexpr int kAnswerOffset = 100;

struct DiskPromptArgs {
    char disk;
    char* directory;
    bool stop = false;  // the user chose to stop the installation
};
struct ErrorArgs {
    std::string message;
};

void fill_disk_prompt(HWND dialog, const DiskPromptArgs& args) {
    const char key[2] = {args.disk, '\0'};
    std::array<char, kDiskValueSize> value;
    std::array<char, kSharedTextSize> label;
    char section[kSharedTextSize];
    find_section_key(nullptr, load_text(kTextDisksSection, section), key, value);
    if (!extract_field(value.data(), 2, label)) label[0] = '\0';
    SetDlgItemText(dialog, kDiskLabel, label.data());
    SetDlgItemText(dialog, kDiskDirectory, args.directory);
}

}  // namespace

// Each prompt keeps its arguments in its window data.
BOOL WSDISKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* args = reinterpret_cast<DiskPromptArgs*>(GetWindowUserData(dialog));
    BOOL result = FALSE;
    if (handle_common_look(dialog, message, wParam, lParam, kDiskPanel, kDiskDirectory, 4, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowUserData(dialog, lParam);
        fill_disk_prompt(dialog, *reinterpret_cast<DiskPromptArgs*>(lParam));
        center_dialog(dialog);
        MessageBeep(0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && args) {
            GetDlgItemText(dialog, kDiskDirectory, args->directory, int(kPathBufferSize));
            install_directories().source = args->directory;
            EndDialog(dialog, kAnswerOffset + kAnswerRetry);
            return TRUE;
        }
        // Without the disk none of its files can be copied: Cancel asks once whether to stop,
        // rather than failing each of them in turn.
        if (LOWORD(wParam) == IDCANCEL && args) {
            if (confirm(kTextStopAtDisk)) {
                args->stop = true;
                EndDialog(dialog, kAnswerOffset + kAnswerStop);
            }
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int run_disk_prompt(char disk, char* directory) {
    DiskPromptArgs args{disk, directory};
    const int result = DialogBoxParam(installer_state().instance, "#16", GetActiveWindow(),
                                      WSDISKDLG, reinterpret_cast<LPARAM>(&args));
    if (args.stop) {
        end_installation();
        return kAnswerStop;
    }
    if (result < 0) return kAnswerStop;  // no prompt could be shown
    // A prompt ended without a choice gives up the file.
    return result >= kAnswerOffset ? result - kAnswerOffset : kAnswerIgnore;
}

std::string copy_error_message(int code, const char* path) {
    char text[kSharedTextSize];
    std::string message;
    if (LoadString(installer_state().instance, UINT(kTextDosError + code), text, sizeof text) > 0) {
        message = text;
    } else if (code <= 32) {
        char format[kSharedTextSize];
        std::snprintf(text, sizeof text, load_text(kTextDosError, format), code);
        message = text;
    } else {
        message = load_text(kTextNetworkError, text);
    }
    message += "\n";
    // The free space that counts is where the failed write went.
    if (code == kCopyWriteFault && FreeSpace(path) < kLowDiskSpaceBytes)
        message += load_text(kTextLowDiskSpace, text);
    message += path;
    return message;
}

BOOL WSERRORDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL result = FALSE;
    if (handle_common_look(dialog, message, wParam, lParam, kErrorPanel, 0, 0, &result))
        return result;
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, kErrorMessage,
                       reinterpret_cast<ErrorArgs*>(lParam)->message.c_str());
        center_dialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kRetryButton: EndDialog(dialog, kAnswerOffset + kAnswerRetry); return TRUE;
        case kIgnoreButton: EndDialog(dialog, kAnswerOffset + kAnswerIgnore); return TRUE;
        case kExitButton: post_exit_request(); return TRUE;  // the dialog stays open
        default: return FALSE;
        }
    default: return FALSE;
    }
}

int run_copy_error_dialog(int code, const char* path) {
    ErrorArgs args{copy_error_message(code, path)};
    const int result = DialogBoxParam(installer_state().instance, "#19", GetActiveWindow(),
                                      WSERRORDLG, reinterpret_cast<LPARAM>(&args));
    return result >= kAnswerOffset ? result - kAnswerOffset : kAnswerStop;
}

}  // namespace installer
