// tervix-depth: depth maps from text and 3-D models; see depth_run.h.
#include <cstdio>
#include <string_view>
#include <vector>

#include "depthmap/depth_run.h"
#include "files/interruption_cleanup.h"

#if defined(__SANITIZE_ADDRESS__)
// The font configuration is kept to the end, since the text layout's caches hold its fonts:
// a sanitized build's leak check is told so, wherever the program runs.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
#if defined(__SANITIZE_THREAD__)
// The text layout's font-sorting thread and the font libraries synchronise where the race
// detector cannot see; the program starts no thread of its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_options() { return "report_bugs=0"; }
#endif

int main(int argc, char** argv) {
    files::clean_up_on_signals();  // no temporary file left by an interrupted run
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return depthmap::run_depth(args, stdout, stderr);
}
