// The copy engine: jobs, disk passes, items with their events, and copy attempts.
#include "installer/copy_engine.h"

#include <sys/stat.h>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "installer/copy_paths.h"
#include "installer/script_reader.h"
#include "platform/kernel/kernel.h"

namespace installer {

namespace {

struct SharedBuffer {
    char* bytes = nullptr;
    size_t size = 0;
    int users = 0;
};
SharedBuffer g_buffer;

// Items are copied disk by disk: "1" to "9" (items without a prefix belong to disk 1), then
// the letters, then "0" (the installation directory itself), then any other prefix.
constexpr std::string_view kPassOrder = "123456789abcdefghijklmnopqrstuvwxyz0";
constexpr char kOtherPass = '\0';

char pass_of(const char* line) {
    if (line[0] == '\0') return kOtherPass;
    if (line[1] != ':') return '1';
    const char folded = char(line[0] | 0x20);
    return kPassOrder.find(folded) != std::string_view::npos ? folded : kOtherPass;
}

int report(const CopyEvents& events, int event, int arg, char* text) {
    return events.handler != nullptr ? events.handler(event, arg, text, events.context) : 1;
}

int report(const CopyEvents& events, int event, int arg, const std::string& text) {
    std::string copy = text;
    return report(events, event, arg, copy.data());
}

std::string nth_field(const char* line, int number) {
    std::array<char, kPathBufferSize> out;
    extract_field(line, number, out);
    return out.data();
}

// The visible files that match the final component of `path` in its directory, in search order.
std::vector<std::string> matching_files(const std::string& path) {
    std::vector<std::string> names;
    const std::string dir = directory_part(path), pattern = final_component(path);
    win::FindData found;
    win::FindHandle* search = win::FindFirstFile(dir.c_str(), pattern.c_str(), &found);
    for (bool more = search != nullptr; more; more = win::FindNextFile(search, &found))
        if (!found.hidden) names.push_back(found.name);
    win::FindClose(search);
    return names;
}

// A final component whose extension is "sys" in any case has the alternate "...sy$".
std::string alternate_name(const std::string& source) {
    const std::string name = final_component(source);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return {};
    const std::string extension = name.substr(dot + 1);
    if (extension.size() != 3 || (extension[0] | 0x20) != 's' || (extension[1] | 0x20) != 'y' ||
        (extension[2] | 0x20) != 's')
        return {};
    std::string alternate = source;
    alternate.back() = '$';
    return alternate;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The distribution's programs stay programs: the permission bits go with the file.
void keep_permissions(const std::string& input_path, const std::string& output_path) {
    struct stat input {};
    if (::stat(input_path.c_str(), &input) == 0) ::chmod(output_path.c_str(), input.st_mode & 0777);
}

// What a copy attempt ended with, and the file it could not copy: empty when no file matched
// (or none failed), so that only a missing file brings up the insert-disk prompt.
struct Attempt {
    uint16_t code = kCopyDone;
    std::string failed_file;
};

Attempt failed_attempt(int code, const std::string& path) { return Attempt{uint16_t(code), path}; }

// Copies one opened input into `output_path`. Every file that was not copied whole is a failure
// with the file to name: the output that could not be made or written in full, or the input
// that could not be read.
Attempt copy_file(const std::string& input_path, const std::string& output_path, int input,
                  const CopyBuffer& buffer) {
    // Creating the output would empty the input: a file copied onto itself stays as it is.
    if (same_file(input_path, output_path)) return {};
    win::OFSTRUCT created;
    const int output = win::OpenFile(output_path.c_str(), &created, win::OF_CREATE | win::OF_WRITE);
    if (output == win::HFILE_ERROR) return failed_attempt(created.nErrCode, output_path);
    Attempt result;
    for (;;) {
        const win::UINT got = win::_lread(input, buffer.bytes, win::UINT(buffer.size));
        if (got == win::UINT(-1)) {
            result = failed_attempt(kCopyReadFault, input_path);
            break;
        }
        if (got == 0) {
            win::CopyFileTime(input_path.c_str(), output_path.c_str());
            keep_permissions(input_path, output_path);
            break;
        }
        if (win::_lwrite(output, buffer.bytes, got) != got) {
            result = failed_attempt(kCopyWriteFault, output_path);
            break;
        }
    }
    // What the system could not write may show only when the file is closed.
    if (win::_lclose(output) != 0 && result.code == kCopyDone)
        result = failed_attempt(kCopyWriteFault, output_path);
    return result;
}

Attempt copy_matches(const std::string& source, const std::string& target_dir,
                     const CopyBuffer& buffer) {
    const std::string alternate = alternate_name(source);
    std::vector<std::string> matches;
    if (!alternate.empty()) matches = matching_files(alternate);
    const bool use_alternate = !matches.empty();
    if (!use_alternate) matches = matching_files(source);
    if (matches.empty()) return Attempt{win::DOS_FILE_NOT_FOUND, {}};

    const std::string dir = directory_part(source);
    for (const std::string& match : matches) {
        const std::string input_path = join_path(dir, match);
        win::OFSTRUCT opened;
        const int input = win::OpenFile(input_path.c_str(), &opened, win::OF_READ);
        if (input == win::HFILE_ERROR) return failed_attempt(opened.nErrCode, input_path);
        const std::string output_path =
            join_path(target_dir, use_alternate ? final_component(source) : match);
        Attempt result = copy_file(input_path, output_path, input, buffer);
        win::_lclose(input);
        if (result.code != kCopyDone) return result;
    }
    return {};
}

// Copies the matches of `source` (wildcards in its final component; a name ending in "sys" is
// taken from the one ending in "sy$" when that exists) into `target_dir`: 0, 2 when nothing
// matches, 8, or the DOS code of the first file that could not be copied whole (an input that
// cannot be opened, an output that cannot be created, 29 a short write, 30 a failed read), with
// that file: the output for a failed creation or write, else the input.
Attempt try_copy(const std::string& source, const std::string& target_dir) {
    const CopyBuffer buffer = take_copy_buffer();
    if (buffer.bytes == nullptr) return Attempt{kCopyNoBuffer, {}};
    Attempt result = copy_matches(source, target_dir, buffer);
    let_go_copy_buffer();
    return result;
}

uint16_t copy_item(const char* line, int index, const std::string& job_dir,
                   const CopyEvents& events) {
    if (report(events, kEventFilter, index, line) == 0) return kCopyDone;
    if (report(events, kEventProgress, 0, line) == 0) return kCopyStoppedBeforeItem;
    const std::string item = nth_field(line, 1);
    std::string source = expand_path(item);
    for (;;) {
        const Attempt attempt = try_copy(source, job_dir);
        const uint16_t code = attempt.code;
        if (code == kCopyDone) break;
        const std::string name = final_component(source);
        const bool missing = code == win::DOS_FILE_NOT_FOUND || code == win::DOS_PATH_NOT_FOUND;
        if (missing && attempt.failed_file.empty()) {
            std::array<char, kPathBufferSize> dir{};
            directory_part(source).copy(dir.data(), dir.size() - 1);
            const int answer =
                report(events, kEventMissingFile, item.empty() ? 0 : item[0], dir.data());
            if (answer == kAnswerStop) return code;
            if (answer == kAnswerRetry) {
                source = join_path(dir.data(), name);
                continue;
            }
        }
        source = expand_path(item);
        const std::string& error_path = attempt.failed_file.empty() ? source : attempt.failed_file;
        const int answer = report(events, kEventError, code, error_path);
        if (answer == kAnswerStop) return code;
        if (answer != kAnswerRetry) break;
    }
    if (report(events, kEventProgress, 100, line) == 0) return kCopyStoppedAfterItem;
    return kCopyDone;
}

uint16_t run_job(const char* what, const std::string& job_dir, const CopyEvents& events) {
    std::vector<std::string> items;
    if (what[0] == '#') {
        LinePosition line = find_section(nullptr, what + 1);
        if (line == nullptr) return kCopyDone;
        for (; line != nullptr; line = next_line(line)) items.emplace_back(line);
    } else {
        items.emplace_back(what);
    }
    if (!win::IsDirectory(job_dir.c_str())) {
        const int code = win::MakeDirectory(job_dir.c_str());
        if (code != 0) {
            report(events, kEventError, code, job_dir);
            return uint16_t(code);
        }
    }
    report(events, kEventStart, 0, std::string());
    std::string passes(kPassOrder);
    passes += kOtherPass;
    for (char pass : passes) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (pass_of(items[i].c_str()) != pass) continue;
            const uint16_t result = copy_item(items[i].c_str(), int(i), job_dir, events);
            if (result != kCopyDone) return result;
        }
    }
    return kCopyDone;
}

}  // namespace

CopyBuffer take_copy_buffer() {
    if (g_buffer.users == 0) {
        for (size_t size = kCopyBufferBytes; size >= 1 && g_buffer.bytes == nullptr; size /= 2) {
            g_buffer.bytes = new (std::nothrow) char[size]();
            g_buffer.size = g_buffer.bytes != nullptr ? size : 0;
        }
        if (g_buffer.bytes == nullptr) return CopyBuffer{nullptr, 0};
    }
    ++g_buffer.users;
    return CopyBuffer{g_buffer.bytes, g_buffer.size};
}

void let_go_copy_buffer() {
    if (g_buffer.users == 0 || --g_buffer.users > 0) return;
    delete[] g_buffer.bytes;
    g_buffer = SharedBuffer{};
}

uint16_t run_copy_engine(const char* what, const char* destination, const CopyEvents& events) {
    if (what == nullptr || destination == nullptr || what[0] == '\0' || destination[0] == '\0')
        return kCopyDone;
    const bool have_buffer = take_copy_buffer().bytes != nullptr;
    const uint16_t result = run_job(what, expand_path(destination), events);
    report(events, kEventEnd, result, std::string());
    if (have_buffer) let_go_copy_buffer();
    return result;
}

bool run_copy_jobs(const char* section, const CopyEvents& events,
                   void (*start)(int total, void* context)) {
    const LinePosition jobs = find_section(nullptr, section);
    if (jobs == nullptr) return false;
    int total = 0;
    for (LinePosition job = jobs; job != nullptr; job = next_line(job)) {
        const std::string what = nth_field(job, 1);
        total += what.starts_with('#') ? line_count(find_section(nullptr, what.c_str() + 1)) : 1;
    }
    if (start != nullptr) start(total, events.context);
    for (LinePosition job = jobs; job != nullptr; job = next_line(job)) {
        const std::string what = nth_field(job, 1), destination = nth_field(job, 2);
        if (run_copy_engine(what.c_str(), destination.c_str(), events) != kCopyDone) break;
    }
    return true;
}

}  // namespace installer
