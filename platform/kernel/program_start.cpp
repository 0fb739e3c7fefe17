// Starting programs: a detached fork + exec, never a shell. A close-on-exec pipe tells the
// caller whether the exec itself worked.
#include "kernel/program_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "kernel/file_io.h"

extern char** environ;

namespace win {

namespace detail {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

UINT ExecResultFromErrno(int err) {
    switch (err) {
    case ENOENT: return EXEC_FILE_NOT_FOUND;
    case ENOTDIR: return EXEC_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return EXEC_ACCESS_DENIED;
    case ENOEXEC: return EXEC_NOT_A_PROGRAM;
    default: return EXEC_OUT_OF_MEMORY;
    }
}

// Runs in the grandchild, between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecGrandchild(const char* path, char* const argv[], int null_fd, int report_fd) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGINT, SIGTERM}) ::signal(sig, SIG_DFL);
    if (null_fd >= 0) ::dup2(null_fd, STDIN_FILENO);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // our lock, sockets and files stay ours
    ::execve(path, argv, environ);
    int err = errno;
    [[maybe_unused]] ssize_t n = ::write(report_fd, &err, sizeof err);
    ::_exit(127);
}

}  // namespace

CommandLine SplitCommandLine(std::string_view line) {
    CommandLine result;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) close = line.size();
        result.program = line.substr(i + 1, close - i - 1);
        i = close + 1;
    } else {
        size_t end = i;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        result.program = line.substr(i, end - i);
        i = end;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i < line.size()) result.argument = line.substr(i);
    return result;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path_variable = std::getenv("PATH");
    std::string_view path =
        path_variable != nullptr ? path_variable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        if (!dir.empty()) {  // an empty entry would mean the working directory: not searched
            std::string candidate = JoinPath(dir, name);
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        path.remove_prefix(colon + 1);
    }
}

UINT StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string path =
        program.find('/') != std::string::npos ? program : FindProgram(program);
    if (path.empty()) return EXEC_FILE_NOT_FOUND;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return EXEC_OUT_OF_MEMORY;
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // The middle process: a new session, one more fork, then gone, so that the program
        // is adopted by init and never becomes our zombie.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) ExecGrandchild(path.c_str(), argv.data(), null_fd, report[1]);
        if (grandchild < 0) {
            int err = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (null_fd >= 0) ::close(null_fd);
    if (child < 0) {
        ::close(report[0]);
        return EXEC_OUT_OF_MEMORY;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    // End of file: the exec closed the pipe. Data: the errno of the failed exec.
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    return n == ssize_t(sizeof err) ? ExecResultFromErrno(err) : EXEC_STARTED;
}

}  // namespace detail

}  // namespace win
