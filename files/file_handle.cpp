/*
 * Wraps a POSIX descriptor in a move-only owner, and most failed system calls store errno in
 * error_ so a caller can report the reason later. Read and write loops retry on EINTR and stop on
 * an error or on no progress; read_exact and write_all compare the returned count with the span
 * size. Every path-based open goes through one helper that rejects embedded NUL bytes and adds
 * O_CLOEXEC, and a failed open yields a handle holding -1 and the errno.
 */
#include "files/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace files {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        // The current descriptor is closed first so it is not leaked; release() then leaves other
        // at -1, so its destructor cannot close the moved descriptor.
        close();
        descriptor_ = other.release();
        error_ = other.error_;
    }
    return *this;
}

int FileHandle::release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

bool FileHandle::close() {
    if (descriptor_ < 0) return true;
    // The descriptor is gone after close() whatever it returns, EINTR included: never retry.
    if (::close(release()) == 0) return true;
    error_ = errno;
    return false;
}

std::size_t FileHandle::read_up_to(std::span<uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(descriptor_, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = errno;
        if (got <= 0) break;  // error, or end of file before the record was complete
        done += std::size_t(got);
    }
    return done;
}

bool FileHandle::read_exact_at(uint64_t offset, std::span<uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const uint64_t at = offset + done;
        // pread takes a signed offset, so a position past the largest signed 64-bit value fails
        // with no error recorded.
        if (at > uint64_t(INT64_MAX)) return false;
        const ssize_t got =
            ::pread(descriptor_, bytes.data() + done, bytes.size() - done, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error_ = errno;
        // Unlike read_up_to, end of file fails the whole read and leaves error_ as it was.
        if (got <= 0) return false;
        done += std::size_t(got);
    }
    return true;
}

std::size_t FileHandle::write_up_to(std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {  // a full disk shows as an error or as no progress
            error_ = put < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(put);
    }
    return done;
}

bool FileHandle::seek(uint64_t offset) {
    if (offset > uint64_t(INT64_MAX)) {
        error_ = EINVAL;
        return false;
    }
    // Succeeds only when lseek lands exactly on the requested offset.
    if (::lseek(descriptor_, off_t(offset), SEEK_SET) == off_t(offset)) return true;
    error_ = errno;
    return false;
}

// A zero move from the current position leaves the position unchanged, and it fails on pipes.
bool FileHandle::is_seekable() const { return ::lseek(descriptor_, 0, SEEK_CUR) >= 0; }

std::optional<uint64_t> FileHandle::size() const {
    struct stat status {};
    // A failed fstat and a negative size both give no value; this const method stores no errno.
    if (::fstat(descriptor_, &status) != 0 || status.st_size < 0) return std::nullopt;
    return uint64_t(status.st_size);
}

namespace {
// A name with a NUL inside would silently open a different, shorter name.
bool is_valid_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

FileHandle open_path(std::string_view path, int flags) {
    if (!is_valid_path(path)) return FileHandle(-1, EINVAL);
    const std::string name(path);
    int descriptor;
    // Retried while a signal interrupts open; mode 0666 matters only when O_CREAT creates the
    // file.
    do descriptor = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    return FileHandle(descriptor, descriptor < 0 ? errno : 0);
}

}  // namespace

FileHandle open_for_reading(std::string_view path) { return open_path(path, O_RDONLY); }

FileHandle create_for_writing(std::string_view path) {
    return open_path(path, O_WRONLY | O_CREAT | O_TRUNC);
}

FileHandle open_unnamed_temporary() {
    const char* folder = std::getenv("TMPDIR");
    const int descriptor =
        ::open(folder && *folder ? folder : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return FileHandle(descriptor, descriptor < 0 ? errno : 0);
}

std::string_view error_text(int error) { return std::strerror(error); }

}  // namespace files
