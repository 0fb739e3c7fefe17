/*
 * Makes a destination change only when a complete result is committed. open() sorts the target
 * into a direct write (non-regular files, names under /dev or /proc, links that lead nowhere) or a
 * hidden temporary beside it, which commit() renames over the target. hold_for() instead routes a
 * stream through an unnamed temporary that commit() copies out. Each named temporary joins the
 * interruption table under held signals as soon as it exists, and discard() unlinks it and leaves
 * the table. Every failing step goes through fail(), which discards first and keeps the errno.
 */
#include "files/atomic_destination.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include <array>
#include <atomic>
#include <utility>

#include "files/interruption_cleanup.h"

namespace files {
namespace {

constexpr std::size_t kMaxNameStemBytes = 200;  // the temporary name stays under NAME_MAX
// After 64 names that all already exist, open_temporary gives up with EEXIST.
constexpr int kTemporaryNameTries = 64;

bool names_a_system_file(std::string_view path) {
    return path.starts_with("/dev/") || path.starts_with("/proc/");
}

uint64_t random_bits() {
    static std::atomic<uint64_t> counter{0};  // the frames of an animation open theirs at once
    uint64_t bits = 0;
    // When getrandom fails or falls short, the pid in the high bits and the counter still give
    // each call in the process different bits.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) bits = 0;
    return bits ^ (uint64_t(::getpid()) << 32) ^ ++counter;
}

// ".<name>.<6 letters>.tmp" beside the target.
std::string temporary_name(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t bits = random_bits();
    std::string tag;
    // Six base-36 digits from the low end: bits = 37 gives 'b', 'b', then four 'a', so "bbaaaa".
    for (int i = 0; i < 6; ++i, bits /= 36) tag += kLetters[bits % 36];
    return folder + "." + name.substr(0, kMaxNameStemBytes) + "." + tag + ".tmp";
}

// The file a symbolic link points at; empty when the link leads nowhere.
std::string resolved(const std::string& path) {
    char* full = ::realpath(path.c_str(), nullptr);
    if (full == nullptr) return {};
    std::string result(full);
    std::free(full);
    return result;
}

}  // namespace

bool AtomicDestination::fail(int error) {
    discard();
    error_ = error;
    return false;
}

bool AtomicDestination::open(std::string_view path, mode_t new_mode) {
    discard();
    error_ = 0;
    direct_ = false;
    // A NUL would make c_str() name a shorter path than the one given, so it is refused with
    // EINVAL.
    if (path.find('\0') != std::string_view::npos) return fail(EINVAL);
    target_ = std::string(path);

    struct stat status {};
    // lstat rather than stat, so a link is seen as a link; a missing name gets a temporary with no
    // status to copy, hence new_mode less the umask.
    if (::lstat(target_.c_str(), &status) != 0) {
        if (errno != ENOENT) return fail(errno);
        return open_temporary(target_, nullptr, new_mode);
    }
    if (S_ISLNK(status.st_mode)) {
        const std::string pointed = resolved(target_);
        // The resolved path becomes target_, so the temporary sits in the pointed file's folder
        // and the rename replaces that file, not the link.
        if (!pointed.empty() && ::stat(pointed.c_str(), &status) == 0)
            target_ = pointed;
        else
            status.st_mode = 0;  // a link that leads nowhere is written through, as before
    }
    // The system-file test uses the name as given, and the direct open uses it too.
    if (!S_ISREG(status.st_mode) || names_a_system_file(path)) {
        direct_ = true;
        file_ = create_for_writing(path);
        return file_.is_open() || fail(file_.error());
    }
    // Renaming would replace a file that the user may not write; refuse it as opening would.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
    return open_temporary(target_, &status, new_mode);
}

void AtomicDestination::adopt(FileHandle file) {
    discard();
    error_ = 0;
    direct_ = true;
    file_ = std::move(file);
}

void AtomicDestination::hold_for(FileHandle stream) {
    // A closed stream, or no unnamed temporary, means the stream is adopted and written directly.
    FileHandle held = stream.is_open() ? open_unnamed_temporary() : FileHandle();
    if (!held.is_open()) return adopt(std::move(stream));
    discard();
    error_ = 0;
    direct_ = false;
    file_ = std::move(held);
    stream_ = std::move(stream);
}

bool AtomicDestination::copy_to_stream() {
    // Moved to a local so stream_ is empty whatever the copy's outcome.
    FileHandle stream = std::move(stream_);
    if (!file_.seek(0)) return fail(file_.error());
    std::array<uint8_t, 1 << 16> buffer;
    for (std::size_t got; (got = file_.read_up_to(buffer)) > 0;)
        if (!stream.write_all({buffer.data(), got})) return fail(stream.error());
    // read_up_to returns 0 both at the end and on failure; the file's error tells them apart.
    if (file_.error() != 0) return fail(file_.error());
    file_.close();
    return stream.close() || fail(stream.error());
}

bool AtomicDestination::open_temporary(const std::string& target, const struct stat* existing,
                                       mode_t new_mode) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary_ = temporary_name(target);
        int descriptor;
        {
            const HeldSignals held;  // the file is tracked before a handler here can look
            do
                descriptor =
                    ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode);
            while (descriptor < 0 && errno == EINTR);
            if (descriptor >= 0) tracked_ = track_temporary(temporary_);
        }
        if (descriptor < 0) {
            const int error = errno;
            temporary_.clear();
            // A taken name is retried with fresh random bits; any other error ends the attempt.
            if (error == EEXIST) continue;
            return fail(error);
        }
        file_ = FileHandle(descriptor);
        if (existing == nullptr) return true;
        // The owner first: changing it clears the set-user and set-group bits.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            (void)::fchown(descriptor, existing->st_uid, existing->st_gid);
        if (::fchmod(descriptor, existing->st_mode & 07777) != 0) return fail(errno);
        return true;
    }
    return fail(EEXIST);
}

bool AtomicDestination::commit() {
    if (direct_) {
        direct_ = false;
        return file_.close() || fail(file_.error());
    }
    if (stream_.is_open()) return copy_to_stream();
    // Neither direct, held nor temporary: nothing was opened, or it was already committed.
    if (temporary_.empty()) return fail(EBADF);
    if (!file_.close()) return fail(file_.error());
    // Closed first so write errors reported by close stop the rename; a failed rename goes through
    // fail(), which unlinks the temporary.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    // The temporary's name is now the destination, so it must leave the table and temporary_ must
    // be cleared, or discard() would unlink the result.
    forget_temporary(tracked_);
    tracked_ = -1;
    temporary_.clear();
    return true;
}

void AtomicDestination::discard() {
    file_.close();
    stream_.close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        forget_temporary(tracked_);
        tracked_ = -1;
        temporary_.clear();
    }
}

}  // namespace files
