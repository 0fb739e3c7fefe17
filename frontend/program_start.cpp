/*
 * Parses the command line, opens the platform backend, keeps a display run to a single copy, then
 * builds the main window and either runs the message loop or writes a headless screenshot.
 * tervix_main takes the steps in order: options, platform start, resources, the single-copy check
 * (skipped when headless), window class, window, optional file, then loop or screenshot. Once the
 * platform has started, the program objects and the platform are released on every path.
 * first_copy installs the two handlers that a later start calls; both do nothing until the main
 * window exists.
 */
#include "frontend/program_start.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/file_commands.h"
#include "frontend/main_window.h"
#include "platform/user/testing.h"
#include "resources/resources.h"

namespace frontend {

using namespace win;

namespace {

struct Options {
    std::string backend = "sdl";
    std::string screenshot;  // headless only
    std::string file;        // opened from the desktop: a colour file or a source picture
    bool help = false;
    bool version = false;
};

constexpr const char* kUsage =
    "usage: tervix [--backend sdl|headless] [--screenshot FILE] [FILE]\n"
    "  FILE                 a colour file (.klr): start in Custom Color RDS with it;\n"
    "                       a picture: the Source File. A running copy is given it\n"
    "  --backend headless   run without a display (for scripts and tests)\n"
    "  --screenshot FILE    with --backend headless: write the main window as PNG and end\n"
    "  --help  --version\n";

// Each flag that takes a value needs one after it; "--backend" as the last argument falls through
// to the failure branch. Only one bare file is accepted, so "tervix a.klr b.bmp" fails on the
// second name.
bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--backend" || arg == "--screenshot") && i + 1 < argc) {
            (arg == "--backend" ? options->backend : options->screenshot) = argv[++i];
        } else if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? options->help : options->version) = true;
        } else if (!arg.starts_with("-") && options->file.empty()) {
            options->file = arg;
        } else {
            return false;
        }
    }
    // A backend other than the two known names is a usage error.
    return options->backend == "sdl" || options->backend == "headless";
}

// A second copy asked this one to come forward.
void come_forward() {
    HWND main = front().main_window;
    // A request that arrives before the window exists is ignored; a minimised window is restored,
    // any other window is raised.
    if (!main) return;
    if (IsIconic(main))
        ShowWindow(main, SW_RESTORE);
    else
        BringWindowToTop(main);
}

// A file that a second start handed over.
void open_handed_over(const std::string& path) {
    // A file handed over before the window exists is dropped.
    if (front().main_window) open_named_file(path);
}

}  // namespace

bool first_copy(const std::string& file) {
    if (ClaimSingleInstance(kProgramName)) {
        SetComeForwardHandler(come_forward);
        SetHandOverHandler(open_handed_over);
        return true;
    }
    std::vector<std::string> files;
    std::error_code error;
    // The file is made absolute because the running copy resolves names against its own working
    // directory.
    if (!file.empty()) files.push_back(std::filesystem::absolute(file, error).string());
    // The message box shows only when the request to the running copy fails.
    if (!AskFirstInstanceToComeForward(kProgramName, kComeForwardAnswerWaitMs, files))
        MessageBox(nullptr, "TERVIX is already running", kProgramName, MB_ICONSTOP);
    return false;
}

namespace {

// The exit status is always 0, whatever the quit message carries.
int run_message_loop() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}

int write_screenshot(HWND main, const std::string& path) {
    // Queued messages are handled first, so creation and painting have finished before the
    // capture.
    PumpPendingMessages();
    if (win::testing::SaveScreenshot(main, path)) return 0;
    std::fprintf(stderr, "tervix: cannot write %s\n", path.c_str());
    return 1;
}

}  // namespace

int tervix_main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options) ||
        (!options.screenshot.empty() && options.backend != "headless")) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (options.help || options.version) {
        // When both flags are given, help wins.
        std::fputs(options.help ? kUsage : "tervix " TERVIX_VERSION "\n", stdout);
        return 0;
    }
    if (!InitPlatform(options.backend.c_str())) {
        std::fprintf(stderr,
                     "tervix: cannot open a display (is DISPLAY set?); "
                     "use --backend headless to run without one\n");
        return 1;
    }
    resources::register_tervix_resources();
    // Without a display there is no other copy to share it with.
    const bool headless = options.backend == "headless";
    int status = 0;
    // If another copy is running, short-circuiting skips window preparation.
    if ((headless || first_copy(options.file)) && prepare_main_window(GetProgramInstance())) {
        if (HWND main = create_main_window(SW_SHOWNORMAL)) {
            if (!options.file.empty()) open_named_file(options.file);
            status = options.screenshot.empty() ? run_message_loop()
                                                : write_screenshot(main, options.screenshot);
        }
    }
    // Runs even when preparation never happened; release_program_objects skips null objects.
    release_program_objects();
    ShutdownPlatform();
    return status;
}

}  // namespace frontend
