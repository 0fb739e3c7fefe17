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

bool IsLeftOut(const char* line) {
    std::array<char, kPathBufferSize> item;
    ExtractField(line, 1, item);
    return FinalComponent(item.data()).starts_with('*');
}

bool CheckMessages() {
    bool quit = false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == WPARAM(VK_F3)) {
            PostExitRequest();
        } else {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return !quit;
}

namespace {

int OnProgress(int arg, const char* line) {
    if (arg == 0) {
        std::array<char, kDescriptionBufferSize> description;
        char format[kSharedTextSize];
        if (ExtractField(line, 2, description))
            SetProgressLine(kProgressLine2, LoadText(kTextCopying, format), description.data());
    } else {
        SendToProgressBar(kBarAdvance, 1);
    }
    return CheckMessages() ? 1 : 0;
}

}  // namespace

int InstallerCopyEvent(int event, int arg, char* text, void*) {
    switch (event) {
        case kEventError: return RunCopyErrorDialog(arg, text);
        case kEventProgress: return OnProgress(arg, text);
        case kEventMissingFile: return RunDiskPrompt(char(arg), text);
        case kEventFilter: return IsLeftOut(text) ? 0 : 1;
        case kEventStart: SetErrorMode(1); return 1;
        case kEventEnd: SetErrorMode(0); return 0;
        default: return 1;
    }
}

}  // namespace installer
