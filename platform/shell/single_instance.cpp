// One running copy per user and display: the first copy holds a lock file and listens on a
// local socket beside it, in $XDG_RUNTIME_DIR (or a private /tmp/tervix-<uid>). A second copy
// finds the lock taken, connects, sends "come-forward" and a line "open PATH" for each file it
// hands over, ends its side of the connection and waits briefly for "ok".
// The first copy serves requests on its own message loop: a hidden window polls the socket on a
// timer, so the handler runs on the user-interface thread like everything else.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/file_io.h"
#include "shell/shell.h"
#include "user/user.h"

namespace win {

namespace {

constexpr UINT POLL_TIMER_ID = 1;
constexpr UINT POLL_INTERVAL_MS = 200;  // how often the first copy looks for requests
constexpr int REQUEST_WAIT_MS = 200;    // how long the first copy waits for the request text
constexpr std::string_view REQUEST = "come-forward\n";
constexpr std::string_view OPEN_LINE = "open ";
constexpr std::string_view ANSWER = "ok\n";
constexpr size_t MAX_REQUEST_BYTES =
    size_t(64) * 1024;  // a few files' paths; more is not a request
constexpr const char* LISTENER_CLASS = "TervixInstanceListener";

struct Instance {
    pid_t owner = 0;  // the process that claimed: a forked child inherits the state, not the claim
    int lock_fd = -1;
    int listen_fd = -1;
    std::string socket_path;
    void (*handler)() = nullptr;
    void (*file_handler)(const std::string& path) = nullptr;
    HWND listener = nullptr;
};

Instance& State() {
    static Instance instance;
    return instance;
}

std::string SafeName(std::string_view text) {
    std::string out;
    for (char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    return out;
}

// A directory only this user can enter, or "" when there is none to be had.
std::string RuntimeDirectory() {
    const uid_t uid = ::getuid();
    struct stat st {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 &&
        S_ISDIR(st.st_mode) && st.st_uid == uid)
        return runtime;
    std::string fallback = "/tmp/tervix-" + std::to_string(uid);
    ::mkdir(fallback.c_str(), 0700);
    if (::lstat(fallback.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};  // missing, a link, or someone else's
    if ((st.st_mode & 077) != 0 && ::chmod(fallback.c_str(), 0700) != 0) return {};
    return fallback;
}

// <dir>/<program>-<display>, short enough for a socket address.
std::string InstanceBase(const char* program_name) {
    const std::string dir = RuntimeDirectory();
    if (dir.empty()) return {};
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') display = std::getenv("WAYLAND_DISPLAY");
    std::string key = SafeName(program_name != nullptr ? program_name : "program") + "-" +
                      SafeName(display != nullptr && display[0] != '\0' ? display : "nodisplay");
    std::string base = detail::JoinPath(dir, key);
    if (base.size() + 6 > sizeof(sockaddr_un::sun_path)) {
        base = detail::JoinPath(dir, "i" + std::to_string(detail::TextHash(key)));
        if (base.size() + 6 > sizeof(sockaddr_un::sun_path)) return {};
    }
    return base;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits at most `wait_ms` in all for exactly `expected` to arrive.
bool ReceiveText(int fd, std::string_view expected, int wait_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    std::string received;
    while (received.size() < expected.size()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        char buffer[32];
        ssize_t n =
            ::recv(fd, buffer, std::min(sizeof buffer, expected.size() - received.size()), 0);
        if (n <= 0) return false;
        received.append(buffer, size_t(n));
    }
    return received == expected;
}

// The whole request: everything up to the end of the sender's side, within `wait_ms` in all.
bool ReceiveRequest(int fd, int wait_ms, std::string* request) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) return false;
        if (n == 0) return true;
        request->append(buffer, size_t(n));
        if (request->size() > MAX_REQUEST_BYTES) return false;
    }
}

// The files of a request that asks to come forward; false for any other text.
bool ParseRequest(std::string_view request, std::vector<std::string>* files) {
    if (!request.starts_with(REQUEST)) return false;
    request.remove_prefix(REQUEST.size());
    while (!request.empty()) {
        const size_t end = request.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string_view line = request.substr(0, end);
        if (!line.starts_with(OPEN_LINE)) return false;
        files->emplace_back(line.substr(OPEN_LINE.size()));
        request.remove_prefix(end + 1);
    }
    return true;
}

bool SendText(int fd, std::string_view text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

void ServePendingRequests() {
    Instance& state = State();
    if (state.listen_fd < 0) return;
    for (;;) {
        const int client = ::accept4(state.listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::string request;
        std::vector<std::string> files;
        if (ReceiveRequest(client, REQUEST_WAIT_MS, &request) && ParseRequest(request, &files)) {
            if (state.file_handler != nullptr)
                for (const std::string& file : files) state.file_handler(file);
            if (state.handler != nullptr) state.handler();
            SendText(client, ANSWER);
        }
        ::close(client);
    }
}

LRESULT ListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == POLL_TIMER_ID) {
        ServePendingRequests();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void StartListenerWindow() {
    Instance& state = State();
    if (state.listener != nullptr && IsWindow(state.listener)) return;
    WNDCLASS wc;
    if (!GetClassInfo(GetProgramInstance(), LISTENER_CLASS, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = GetProgramInstance();
        wc.lpszClassName = LISTENER_CLASS;
        if (RegisterClass(&wc) == 0) return;
    }
    state.listener = CreateWindow(LISTENER_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetProgramInstance(), nullptr);
    if (state.listener != nullptr)
        SetTimer(state.listener, POLL_TIMER_ID, POLL_INTERVAL_MS, nullptr);
}

}  // namespace

BOOL ClaimSingleInstance(const char* program_name) {
    Instance& state = State();
    if (state.lock_fd >= 0 && state.owner == ::getpid()) return TRUE;
    ReleaseSingleInstance();
    const std::string base = InstanceBase(program_name);
    if (base.empty()) return TRUE;  // nowhere to keep a lock: run unguarded rather than not at all
    const int fd =
        ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return TRUE;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? FALSE : TRUE;
    }
    state.lock_fd = fd;
    state.owner = ::getpid();

    // Holding the lock, any socket left there is a dead copy's.
    state.socket_path = base + ".sock";
    ::unlink(state.socket_path.c_str());
    sockaddr_un address;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener >= 0 && SocketAddress(state.socket_path, &address) &&
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 4) == 0) {
        state.listen_fd = listener;
    } else if (listener >= 0) {
        ::close(listener);
    }
    return TRUE;
}

BOOL AskFirstInstanceToComeForward(const char* program_name, int answer_wait_ms,
                                   const std::vector<std::string>& files) {
    const std::string base = InstanceBase(program_name);
    sockaddr_un address;
    if (base.empty() || !SocketAddress(base + ".sock", &address)) return FALSE;
    std::string request(REQUEST);
    for (const std::string& file : files) {
        if (file.find('\n') != std::string::npos) continue;  // a line of its own cannot hold it
        request.append(OPEN_LINE).append(file).append("\n");
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FALSE;
    const bool answered =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        SendText(fd, request) && ::shutdown(fd, SHUT_WR) == 0 &&
        ReceiveText(fd, ANSWER, answer_wait_ms);
    ::close(fd);
    return answered ? TRUE : FALSE;
}

// Call after InitPlatform: the requests are served by a hidden window of the layer.
void SetComeForwardHandler(void (*handler)()) {
    State().handler = handler;
    if (State().listen_fd >= 0) StartListenerWindow();
}

void SetHandOverHandler(void (*handler)(const std::string& path)) {
    State().file_handler = handler;
}

void ReleaseSingleInstance() {
    Instance& state = State();
    const bool ours = state.owner == ::getpid();
    if (ours && state.listener != nullptr && IsWindow(state.listener)) {
        KillTimer(state.listener, POLL_TIMER_ID);
        DestroyWindow(state.listener);
    }
    state.listener = nullptr;
    if (state.listen_fd >= 0) {
        ::close(state.listen_fd);
        if (ours) ::unlink(state.socket_path.c_str());
    }
    if (state.lock_fd >= 0) ::close(state.lock_fd);  // the lock file stays: removing it races
    state = Instance{};
}

}  // namespace win
