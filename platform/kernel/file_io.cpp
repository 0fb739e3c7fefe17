// Whole-file reading with a size cap, atomic replacement (through the engine's atomic
// destination), directory creation, XDG directories.
#include "kernel/file_io.h"

#include "files/atomic_destination.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace win::detail {

namespace {

// Owns a descriptor and closes it when the scope ends, so each early return in ReadSmallFile
// releases the file; -1 means nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Gives "" for an unset, empty or relative value, so callers fall back to their defaults.
std::string AbsoluteEnvDirectory(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

}  // namespace

// The text is cleared first; a too_large found part-way leaves a partial prefix in it.
ReadResult ReadSmallFile(const std::string& path, std::string* text, size_t limit) {
    text->clear();
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test below then rejects.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::unreadable;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::unreadable;
    // This early test uses the size at open time only; the per-chunk test below is what enforces
    // the cap. For example, with a 1048576-byte limit, a file that grows from 1000000 to 1100000
    // bytes while it is read stops at the chunk that would pass the limit.
    if (uint64_t(st.st_size) > limit) return ReadResult::too_large;
    // Read in chunks: the file may grow while it is read, and the cap holds all the same.
    char chunk[8192];
    for (;;) {
        ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::unreadable;
        }
        if (n == 0) break;
        if (text->size() + size_t(n) > limit) return ReadResult::too_large;
        text->append(chunk, size_t(n));
    }
    return ReadResult::ok;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned new_mode) {
    files::AtomicDestination file;
    if (!file.open(path, mode_t(new_mode))) return false;
    // Settings and menu entries are few and small: they are flushed before they replace the old.
    return file.file().write_all({reinterpret_cast<const uint8_t*>(text.data()), text.size()}) &&
           ::fsync(file.file().descriptor()) == 0 && file.commit();
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    // An existing path counts only if it is a directory; a file in the way fails.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = ParentDirectory(path);
    // Recurses up to the first existing ancestor; parent != path stops the recursion at "/", whose
    // parent is "/".
    if (!parent.empty() && parent != path && !MakeDirectories(parent)) return false;
    // EEXIST is accepted so a directory made meanwhile by someone else still counts as success.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Trailing slashes are skipped first, so "/usr//" stops at "/usr", finds the slash at 0 and gives
// "/"; "" and "x" give "".
std::string ParentDirectory(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names "a/b"
    size_t slash = path.rfind('/', end - 1);
    if (end == 0 || slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// An empty directory gives the bare name; a trailing slash is not doubled.
std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tries $HOME (absolute only), then the password database entry for the user, then "/tmp".
std::string HomeDirectory() {
    std::string home = AbsoluteEnvDirectory("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string XdgConfigHome() {
    std::string dir = AbsoluteEnvDirectory("XDG_CONFIG_HOME");
    return dir.empty() ? JoinPath(HomeDirectory(), ".config") : dir;
}

std::string XdgDataHome() {
    std::string dir = AbsoluteEnvDirectory("XDG_DATA_HOME");
    return dir.empty() ? JoinPath(HomeDirectory(), ".local/share") : dir;
}

}  // namespace win::detail
