// The child writes one record: a header, the message when the read failed, then the vertices
// and the triangles as they lie in memory (the same program reads them back). The parent trusts
// no count it has not checked against the limits of a mesh.
#include "depthmap/guarded_loader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <span>
#include <thread>

#include "depthmap/model_loader.h"
#include "files/interruption_cleanup.h"

namespace depthmap {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kRecordMark = 0x4D4F444C;
constexpr uint32_t kMaxMessageBytes = 4096;

struct RecordHeader {
    uint32_t mark = kRecordMark;
    uint32_t message_bytes = 0;  // non-zero when the read failed
    uint64_t vertices = 0;
    uint64_t triangles = 0;
};

bool write_all(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes = bytes.subspan(std::size_t(wrote));
    }
    return true;
}

template <typename T>
std::span<const uint8_t> bytes_of(std::span<const T> items) {
    return {reinterpret_cast<const uint8_t*>(items.data()), items.size_bytes()};
}

template <typename T>
std::span<uint8_t> writable_bytes_of(std::span<T> items) {
    return {reinterpret_cast<uint8_t*>(items.data()), items.size_bytes()};
}

// Pages of address space the process holds now.
uint64_t address_space_bytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

void apply_limits(const ReaderLimits& limits) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const auto cpu = rlim_t(limits.cpu_seconds);
    const rlimit cpu_limit{cpu, cpu + 1};  // SIGXCPU at the first, SIGKILL at the second
    ::setrlimit(RLIMIT_CPU, &cpu_limit);
    if (memory_limit_applies()) {
        const auto bytes = rlim_t(address_space_bytes() + limits.memory_bytes);
        const rlimit memory{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }
}

// The child: it reads the file, writes its record and ends without running the parent's exit
// handlers.
[[noreturn]] void read_in_child(int fd, pid_t parent, const std::string& path,
                                const ReaderLimits& limits) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    // The parent's handlers (removing its temporary files, reporting its own crashes) are not
    // the child's: a fault of the library ends the child by its signal, which the parent reads.
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU})
        ::signal(signal, SIG_DFL);
    ::signal(SIGPIPE, SIG_IGN);
    // The library's own complaints (an assertion that fails) are not the program's messages.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    apply_limits(limits);
    if (limits.prepare_child) limits.prepare_child();

    Mesh mesh;
    std::string error;
    RecordHeader header;
    if (load_model_file(path, mesh, error)) {
        header.vertices = mesh.vertices.size();
        header.triangles = mesh.triangles.size();
    } else {
        mesh = {};  // only the message is sent
        if (error.empty()) error = "the model cannot be read";
        error.resize(std::min<std::size_t>(error.size(), kMaxMessageBytes));
        header.message_bytes = uint32_t(error.size());
    }
    const bool sent =
        write_all(fd, bytes_of(std::span<const RecordHeader>(&header, 1))) &&
        write_all(fd, bytes_of(std::span<const char>(error))) &&
        write_all(fd, bytes_of(std::span<const Vec3>(mesh.vertices))) &&
        write_all(fd, bytes_of(std::span<const std::array<uint32_t, 3>>(mesh.triangles)));
    ::_exit(sent ? 0 : 1);
}

enum class Received { All, Ended, TimedOut };

// Fills `bytes` from the pipe unless it ends first or the deadline passes.
Received receive(int fd, std::span<uint8_t> bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Received::TimedOut;
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, int(left.count()));
        if (ready < 0 && errno != EINTR) return Received::Ended;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, bytes.data(), bytes.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return Received::Ended;
        bytes = bytes.subspan(std::size_t(got));
    }
    return Received::All;
}

// Reads the child's record; `message` is the child's own refusal. TimedOut when the deadline
// passed, Ended when the record is missing or does not hold together.
Received receive_record(int fd, Clock::time_point deadline, Mesh& mesh, std::string& message) {
    RecordHeader header;
    if (const Received got =
            receive(fd, writable_bytes_of(std::span<RecordHeader>(&header, 1)), deadline);
        got != Received::All)
        return got;
    if (header.mark != kRecordMark || header.message_bytes > kMaxMessageBytes ||
        header.vertices > kMaxModelVertices || header.triangles > kMaxModelTriangles ||
        (header.message_bytes != 0) != (header.triangles == 0))
        return Received::Ended;
    message.resize(header.message_bytes);
    mesh.vertices.resize(header.vertices);
    mesh.triangles.resize(header.triangles);
    for (const std::span<uint8_t> part :
         {writable_bytes_of(std::span<char>(message)),
          writable_bytes_of(std::span<Vec3>(mesh.vertices)),
          writable_bytes_of(std::span<std::array<uint32_t, 3>>(mesh.triangles))}) {
        if (const Received got = receive(fd, part, deadline); got != Received::All) return got;
    }
    for (const auto& triangle : mesh.triangles)
        for (const uint32_t v : triangle)
            if (v >= mesh.vertices.size()) return Received::Ended;
    return Received::All;
}

// Waits for the child until the deadline, then kills it; returns its wait status.
int reap(pid_t child, Clock::time_point deadline, bool& killed) {
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return status;
        if (done < 0 && errno != EINTR) return 0;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    killed = true;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

std::string failure_message(int status, bool killed, const ReaderLimits& limits) {
    const std::string refusal = "the model cannot be read: ";
    if (killed)
        return refusal + "reading it took longer than " +
               std::to_string(limits.wall_milliseconds / 1000) + " seconds";
    // SIGXCPU at the soft limit on processor time, SIGKILL at the hard one.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        return refusal + "reading it took more than " + std::to_string(limits.cpu_seconds) +
               " seconds of processor time";
    if (WIFSIGNALED(status))
        return refusal + "the model library failed on it (" + ::strsignal(WTERMSIG(status)) + ")";
    return refusal + "the model library stopped without an answer";
}

}  // namespace

bool memory_limit_applies() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool load_model_guarded(const std::string& path, const ReaderLimits& limits, Mesh& mesh,
                        std::string& error) {
    mesh = {};
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = "the model cannot be read: no pipe to its reader";
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        read_in_child(ends[1], parent, path, limits);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        error = "the model cannot be read: its reader cannot start";
        return false;
    }
    // An interrupted program ends the reader before it ends itself.
    const int helper = files::track_helper(child);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(limits.wall_milliseconds);
    std::string message;
    const Received got = receive_record(ends[0], deadline, mesh, message);
    ::close(ends[0]);
    bool killed = false;
    const int status = reap(child, got == Received::TimedOut ? Clock::now() : deadline, killed);
    files::forget_helper(helper);
    if (got == Received::All && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (message.empty()) return true;
        mesh = {};
        error = message;
        return false;
    }
    mesh = {};
    error = failure_message(status, killed || got == Received::TimedOut, limits);
    return false;
}

}  // namespace depthmap
