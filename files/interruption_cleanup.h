// What an interrupted program leaves behind: nothing. The temporary files that destinations are
// written to, and the helper programs that write some of them (a video encoder), are kept in a
// table that a signal handler can walk. A program that calls clean_up_on_signals() at its start
// removes them when SIGINT, SIGTERM or SIGHUP ends it, and then ends by that same signal, so
// its parent sees the usual status; the destinations themselves are untouched. SIGKILL cannot
// be caught and still leaves the temporary files.
//
// The table holds at most kTrackedTemporaries files (frames written at once stay far below it)
// and kTrackedHelpers programs; a file or program past that, or a path longer than
// kTrackedPathBytes, is simply not tracked.
#pragma once

#include <sys/types.h>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace files {

inline constexpr int kTrackedTemporaries = 128;
inline constexpr int kTrackedHelpers = 16;
inline constexpr std::size_t kTrackedPathBytes = 4096;

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (one that the program was started with
// ignored, as under nohup, stays ignored), and ignores SIGXFSZ, so a write past the file size
// limit fails with "File too large" and is reported and cleaned up like any failed write.
//
// For tests, TERVIX_TEST_STOP_AT_TRACKED=N makes the program stop itself (SIGSTOP) once the
// N-th temporary file or helper is tracked, so that a test can interrupt it in the middle of a
// write.
void clean_up_on_signals();

// Tracks a temporary file made at `path`; the result is its place in the table (-1 when it is
// not tracked), to give back to forget_temporary() once the file is renamed or removed.
int track_temporary(std::string_view path);
void forget_temporary(int place);

// Tracks a helper program; an interrupted program kills and reaps it before removing the files,
// so that it cannot make its file again. Forgotten once it has been waited for.
int track_helper(pid_t program);
void forget_helper(int place);

// Ends the helpers and removes every tracked file. Safe to call from a signal handler; from then
// on a file tracked later is removed at once.
void remove_tracked_files();

// Blocks the cleanup signals in the calling thread while it lives, so that a file made and
// tracked in that time cannot be missed by a handler running in the same thread.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace files
