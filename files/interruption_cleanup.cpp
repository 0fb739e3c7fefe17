// The table is written by any thread and read by a signal handler, which may run in any thread
// at any moment; so it is made of fixed slots and atomics only, and the handler uses nothing but
// async-signal-safe calls (unlink, kill, waitpid, sigaction, raise).
//
// A slot's state goes Free -> Filling (one thread owns it and copies the path) -> Live ->
// Free when forgotten. The handler takes a Live slot to Removing before it reads the path; a
// slot in Removing is never given out again, so the path cannot change under the handler. A
// thread that forgets a slot the handler has taken leaves it alone: the process is ending.
#include "files/interruption_cleanup.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace files {
namespace {

// A handler may touch only atomics that need no lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free && std::atomic<long>::is_always_lock_free);

enum SlotState : int { kFree, kFilling, kLive, kRemoving };

struct TemporarySlot {
    std::atomic<int> state{kFree};
    std::array<char, kTrackedPathBytes> path{};
};

struct HelperSlot {
    std::atomic<int> state{kFree};
    std::atomic<pid_t> program{0};
};

std::array<TemporarySlot, kTrackedTemporaries> g_temporaries;
std::array<HelperSlot, kTrackedHelpers> g_helpers;
std::atomic<bool> g_ending{false};
// A cleanup signal is being handled: the handler ends the process by that signal.
std::atomic<bool> g_signalled{false};

// The test hook: the number of the tracked file or helper at which the program stops itself;
// 0 = never.
std::atomic<long> g_stop_at{0};
std::atomic<long> g_tracked{0};

constexpr std::array<int, 3> kCleanupSignals{SIGINT, SIGTERM, SIGHUP};

bool take(std::atomic<int>& state, int from, int to) {
    return state.compare_exchange_strong(from, to);
}

void remove_slot(TemporarySlot& slot) {
    if (take(slot.state, kLive, kRemoving)) ::unlink(slot.path.data());
}

void end_helper(HelperSlot& helper) {
    if (!take(helper.state, kLive, kRemoving)) return;
    const pid_t program = helper.program.load();
    ::kill(program, SIGKILL);
    while (::waitpid(program, nullptr, 0) < 0 && errno == EINTR) {}
}

void stop_when_asked() {
    const long stop_at = g_stop_at.load();
    if (stop_at > 0 && g_tracked.fetch_add(1) + 1 == stop_at) ::raise(SIGSTOP);
}

void on_cleanup_signal(int signal_number) {
    g_signalled.store(true);
    remove_tracked_files();
    // The default action of the same signal ends the process once this handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

// Another thread that finds its file gone and ends the program with an error would hide the
// signal: it waits instead for the handler, which ends the process by that signal.
void wait_for_the_signal_at_exit() {
    while (g_signalled.load()) ::pause();
}

}  // namespace

void clean_up_on_signals() {
    std::atexit(wait_for_the_signal_at_exit);
    struct sigaction action {};
    action.sa_handler = on_cleanup_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kCleanupSignals) sigaddset(&action.sa_mask, signal_number);
    for (const int signal_number : kCleanupSignals) {
        struct sigaction previous {};
        if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal_number, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
    if (const char* stop_at = std::getenv("TERVIX_TEST_STOP_AT_TRACKED"))
        g_stop_at.store(std::strtol(stop_at, nullptr, 10));
}

int track_temporary(std::string_view path) {
    if (path.size() >= kTrackedPathBytes) return -1;
    for (int place = 0; place < kTrackedTemporaries; ++place) {
        TemporarySlot& slot = g_temporaries[std::size_t(place)];
        if (!take(slot.state, kFree, kFilling)) continue;
        std::memcpy(slot.path.data(), path.data(), path.size());
        slot.path[path.size()] = '\0';
        slot.state.store(kLive);
        // A handler that already walked the table has missed this file: remove it here.
        if (g_ending.load()) remove_slot(slot);
        stop_when_asked();
        return place;
    }
    return -1;
}

void forget_temporary(int place) {
    if (place >= 0 && place < kTrackedTemporaries)
        take(g_temporaries[std::size_t(place)].state, kLive, kFree);
}

int track_helper(pid_t program) {
    for (int place = 0; place < kTrackedHelpers; ++place) {
        HelperSlot& helper = g_helpers[std::size_t(place)];
        if (!take(helper.state, kFree, kFilling)) continue;
        helper.program.store(program);
        helper.state.store(kLive);
        if (g_ending.load()) end_helper(helper);
        stop_when_asked();
        return place;
    }
    return -1;
}

void forget_helper(int place) {
    if (place >= 0 && place < kTrackedHelpers)
        take(g_helpers[std::size_t(place)].state, kLive, kFree);
}

void remove_tracked_files() {
    const int saved_errno = errno;
    g_ending.store(true);
    for (HelperSlot& helper : g_helpers) end_helper(helper);
    for (TemporarySlot& slot : g_temporaries) remove_slot(slot);
    errno = saved_errno;
}

HeldSignals::HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : kCleanupSignals) sigaddset(&held, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace files
