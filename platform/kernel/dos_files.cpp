// Handle-based file access with DOS-style error codes. Handles are POSIX descriptors, opened
// close-on-exec so that started programs never inherit them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "kernel/file_io.h"
#include "kernel/kernel.h"

namespace win {

namespace {

constexpr int DOS_GENERAL_FAILURE = 31;

int OpenFlags(UINT mode) {
    switch (mode & 0x3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

// ENOENT means "path not found" when the file's directory is missing, else "file not found".
int DosErrorForPath(int err, const char* path) {
    if (err != ENOENT) return DosErrorFromErrno(err, false);
    std::string parent = detail::ParentDirectory(path);
    struct stat st {};
    bool directory_exists =
        parent.empty() || (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    return directory_exists ? DOS_FILE_NOT_FOUND : DOS_PATH_NOT_FOUND;
}

}  // namespace

int DosErrorFromErrno(int err, bool is_path_operation) {
    switch (err) {
    case 0: return DOS_OK;
    case ENOENT: return is_path_operation ? DOS_PATH_NOT_FOUND : DOS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:  // making a directory that exists
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return DOS_ACCESS_DENIED;
    case ENOMEM: return DOS_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DOS_WRITE_FAULT;
    case EIO: return DOS_READ_FAULT;
    default: return DOS_GENERAL_FAILURE;
    }
}

int OpenFile(const char* path, OFSTRUCT* info, UINT mode) {
    OFSTRUCT ignored;
    if (info == nullptr) info = &ignored;
    info->nErrCode = DOS_OK;
    info->szPathName[0] = '\0';
    if (path == nullptr || path[0] == '\0') {
        info->nErrCode = DOS_FILE_NOT_FOUND;
        return HFILE_ERROR;
    }
    std::strncpy(info->szPathName, path, MAX_PATH_LEN);
    info->szPathName[MAX_PATH_LEN] = '\0';

    if (mode & OF_EXIST) {
        struct stat st {};
        if (::stat(path, &st) != 0) {
            info->nErrCode = DosErrorForPath(errno, path);
            return HFILE_ERROR;
        }
        if (!S_ISREG(st.st_mode)) {
            info->nErrCode = DOS_ACCESS_DENIED;
            return HFILE_ERROR;
        }
        return 1;  // the existence test opens nothing; any value but HFILE_ERROR will do
    }
    int flags = OpenFlags(mode);
    if (mode & OF_CREATE) flags = (flags == O_RDWR ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    const int fd = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        info->nErrCode = DosErrorForPath(errno, path);
        return HFILE_ERROR;
    }
    return fd;
}

int _lopen(const char* path, int mode) { return OpenFile(path, nullptr, UINT(mode) & 0x3); }

int _lcreat(const char* path, int) { return OpenFile(path, nullptr, OF_CREATE | OF_WRITE); }

// Fills the buffer unless the file ends first; (UINT)-1 when reading fails.
UINT _lread(int file, void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(file, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : UINT(-1);  // the failure shows at the next read
        }
        if (n == 0) break;
        done += UINT(n);
    }
    return done;
}

// A full disk gives a short count (or (UINT)-1 when nothing could be written).
UINT _lwrite(int file, const void* buffer, UINT count) {
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(file, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? done : UINT(-1);
        }
        done += UINT(n);
    }
    return done;
}

long _llseek(int file, long offset, int origin) {
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    off_t position = ::lseek(file, off_t(offset), whence);
    return position < 0 ? -1L : long(position);
}

int _lclose(int file) { return ::close(file) == 0 ? 0 : HFILE_ERROR; }

}  // namespace win
