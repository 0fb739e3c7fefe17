// Directory services with DOS-style results, free space, file times.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include "kernel/file_io.h"
#include "kernel/kernel.h"

namespace win {

// "Can be made current", tested without changing the working directory.
bool IsDirectory(const char* path) {
    struct stat st {};
    return path != nullptr && path[0] != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path, X_OK) == 0;
}

int MakeDirectory(const char* path) {
    if (path == nullptr || path[0] == '\0') return DOS_PATH_NOT_FOUND;
    return ::mkdir(path, 0777) == 0 ? DOS_OK : DosErrorFromErrno(errno, true);
}

int ChangeDirectory(const char* path) {
    if (path == nullptr || path[0] == '\0') return DOS_PATH_NOT_FOUND;
    return ::chdir(path) == 0 ? DOS_OK : DosErrorFromErrno(errno, true);
}

std::string CurrentDirectory() {
    std::string path(PATH_MAX, '\0');
    if (::getcwd(path.data(), path.size()) == nullptr) return {};
    path.resize(path.find('\0'));
    return path;
}

int64_t FreeSpace(const char* absolute_path) {
    if (absolute_path == nullptr || absolute_path[0] != '/') return -1;
    std::string path = absolute_path;
    for (;;) {
        struct statvfs fs {};
        if (::statvfs(path.c_str(), &fs) == 0) {
            const uint64_t bytes = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
            if (fs.f_frsize != 0 && bytes / fs.f_frsize != uint64_t(fs.f_bavail)) return INT64_MAX;
            return bytes > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(bytes);
        }
        // A part that is missing (or that we may not look into) is made later: its parent's
        // file system is the one that counts.
        if ((errno != ENOENT && errno != ENOTDIR && errno != EACCES) || path == "/") return -1;
        path = detail::ParentDirectory(path);
    }
}

bool CopyFileTime(const char* from, const char* to) {
    struct stat st {};
    if (from == nullptr || to == nullptr || ::stat(from, &st) != 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, to, times, 0) == 0;
}

}  // namespace win
