/*
 * Answers the copy engine's events for the installer. Errors go to the error dialog and missing
 * files to the insert-disk prompt. Filtering leaves out items whose file name starts with "*".
 * Progress updates the progress line and bar, then serves waiting messages so that a quit stops
 * the copy. The start and end events set error mode 1 and then 0 around a job.
 */
#include "installer/copy_events.h"

#include <array>

#include "installer/copy_engine.h"
#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/progress_bar.h"
#include "installer/progress_dialog.h"
#include "installer/script_reader.h"

namespace installer {

using namespace win;

bool is_left_out(const char* line) {
    std::array<char, kPathBufferSize> item;
    extract_field(line, 1, item);
    // Only the final component is checked, so a disk prefix or directory does not hide the star:
    // "1:*readme" is left out.
    return final_component(item.data()).starts_with('*');
}

bool check_messages() {
    bool quit = false;
    MSG msg;
    // The queue is drained even after WM_QUIT, which is only remembered and never dispatched.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_F3)) {
            post_exit_request();
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return !quit;
}

namespace {

int on_progress(int arg, const char* line) {
    if (arg == 0) {
        std::array<char, kDescriptionBufferSize> description;
        char format[kSharedTextSize];
        if (extract_field(line, 2, description))
            set_progress_line(kProgressLine2, load_text(kTextCopying, format), description.data());
    } else {
        // Any nonzero arg, which is 100 after an item, advances the bar one step.
        send_to_progress_bar(kBarAdvance, 1);
    }
    return check_messages() ? 1 : 0;
}

}  // namespace

int installer_copy_event(int event, int arg, char* text, void*) {
    switch (event) {
    case kEventError: return run_copy_error_dialog(arg, text);
    case kEventProgress: return on_progress(arg, text);
    case kEventMissingFile: return run_disk_prompt(char(arg), text);
    case kEventFilter: return is_left_out(text) ? 0 : 1;
    case kEventStart: SetErrorMode(1); return 1;
    case kEventEnd: SetErrorMode(0); return 0;
    default: return 1;
    }
}

}  // namespace installer
