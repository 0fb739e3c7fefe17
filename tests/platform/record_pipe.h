// A named pipe that a started program writes its record into. The test reads the record the
// moment the program closes the pipe, so it never guesses how long the program takes; the time
// limit only keeps a test from hanging on a program that never writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

class RecordPipe {
public:
    static constexpr const char* kNothing = "(nothing recorded)";

    // Makes the pipe at `path`, which must not exist yet.
    explicit RecordPipe(std::string path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
    }
    ~RecordPipe() { ::unlink(path_.c_str()); }
    RecordPipe(const RecordPipe&) = delete;
    RecordPipe& operator=(const RecordPipe&) = delete;

    const std::string& path() const { return path_; }

    // Everything one writer wrote, once it has closed the pipe; kNothing when no writer came and
    // went within `limit`. A writer that opened the pipe before this call waits for it.
    std::string read_record(std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
        using Clock = std::chrono::steady_clock;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return kNothing;
        const auto deadline = Clock::now() + limit;
        std::string text;
        bool closed = false;
        while (!closed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0) break;
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, size_t(n));
            else if (n == 0)
                closed = true;  // polled ready and empty: the writer has closed it
            else if (errno != EAGAIN && errno != EINTR)
                break;
        }
        ::close(fd);
        return closed ? text : kNothing;
    }

private:
    std::string path_;
};
