#include "animation/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace animation {
namespace {

void show_error(engine::Host& host, const std::string& path, std::string_view text) {
    host.message_box(path + ": " + std::string(text), kDestinationErrorCaption, engine::MessageIcon::Stop);
}

// ".name.tervix-PID-N" in the folder of `path`: hidden, and never another run's.
std::string temporary_name(std::string_view path) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : path.substr(0, slash + 1);
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(folder) + "." + std::string(base) + ".tervix-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

}  // namespace

OutputFile::~OutputFile() { abandon_output(*this); }

bool open_output(engine::Host& host, OutputFile& output, std::string_view path) {
    output.path = path;
    output.temporary = temporary_name(path);
    // Made new, so the umask gives it the permissions of any file the user makes.
    output.file = engine::FileHandle(::open(output.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (output.file.is_open()) return true;
    output.temporary.clear();
    show_error(host, output.path, "Unable to open destination file");
    return false;
}

bool commit_output(engine::Host& host, OutputFile& output) {
    const bool closed = !output.file.is_open() || output.file.close();
    if (!closed || ::rename(output.temporary.c_str(), output.path.c_str()) != 0) {
        show_error(host, output.path, "Unable to write destination image line");
        return false;  // the destructor removes the temporary file
    }
    output.temporary.clear();
    return true;
}

void abandon_output(OutputFile& output) {
    output.file.close();
    if (!output.temporary.empty()) ::unlink(output.temporary.c_str());
    output.temporary.clear();
}

}  // namespace animation
