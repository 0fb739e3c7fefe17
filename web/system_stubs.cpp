// System calls that emscripten's C library declares but does not provide. The browser edition
// never reaches the code that needs them in earnest (unnamed files of animations, the video
// program); they answer as a system without the call would, and getrandom takes its bytes from
// the browser's random source.
#include <errno.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

extern "C" {

ssize_t getrandom(void* buffer, std::size_t length, unsigned /*flags*/) {
    // getentropy gives at most 256 bytes at a time.
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t done = 0; done < length;) {
        const std::size_t part = length - done < 256 ? length - done : 256;
        if (getentropy(bytes + done, part) != 0) return -1;
        done += part;
    }
    return ssize_t(length);
}

int memfd_create(const char* /*name*/, unsigned /*flags*/) {
    errno = ENOSYS;
    return -1;
}

int posix_spawnp(pid_t* /*pid*/, const char* /*file*/,
                 const posix_spawn_file_actions_t* /*actions*/,
                 const posix_spawnattr_t* /*attributes*/, char* const /*argv*/[],
                 char* const /*environment*/[]) {
    return ENOSYS;
}

}  // extern "C"
