/*
 * Gives each fuzz harness one scratch directory, made on first use under /dev/shm when that
 * exists, else under the system temporary directory, and removed with its contents by an atexit
 * handler. Files written there print their path and abort on any failure. DescriptorCheck compares
 * the lowest free descriptor at construction and at destruction, and aborts if the two differ.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace fuzz {
namespace {

std::string make_scratch_directory() {
    std::error_code error;
    const bool shm = std::filesystem::is_directory("/dev/shm", error);
    std::string pattern =
        (shm ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
        "/tervix-fuzz-XXXXXX";
    // mkdtemp replaces the six X's in place, so afterwards pattern holds the created directory's
    // name; without the directory no harness can run, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// Kept for the whole run (never destroyed), so the clean-up at exit can still name it.
const std::string& scratch_directory() {
    static const std::string* const directory = [] {
        const auto* made = new std::string(make_scratch_directory());
        // Registered once, inside the initializer, so removal runs only if a directory was made;
        // by then the static pointer is set, and remove_all errors are ignored.
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratch_directory(), error);
        });
        return made;
    }();
    return *directory;
}

int lowest_free_descriptor() {
    // dup takes the lowest unused descriptor, so duplicating stdin and closing it at once measures
    // that number; it is -1 when dup fails.
    const int probe = dup(STDIN_FILENO);
    if (probe >= 0) close(probe);
    return probe;
}

}  // namespace

std::string scratch_path(std::string_view name) {
    return scratch_directory() + "/" + std::string(name);
}

std::string write_scratch_file(std::string_view name, std::span<const uint8_t> bytes) {
    const std::string path = scratch_path(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

void silence_standard_output() {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

DescriptorCheck::DescriptorCheck() : lowest_free_(lowest_free_descriptor()) {}

DescriptorCheck::~DescriptorCheck() {
    const int now = lowest_free_descriptor();
    if (now != lowest_free_) {
        std::fprintf(stderr, "file descriptor left open: lowest free was %d, now %d\n",
                     lowest_free_, now);
        std::abort();
    }
}

}  // namespace fuzz
