/*
 * Finds the files of a numbered frame sequence on disk and checks them before any frame is made.
 * find_frames settles the first frame (the given start number, else 0, else 1) and counts
 * consecutive existing frames from there, so the count ends at the first missing number. It then
 * scans the folder for frames numbered past that gap, which gap_warning turns into a warning.
 * check_frames reads every frame's header and requires one kind and one size, and
 * check_background_frames requires a background file for each frame's number. Failures go to the
 * host under the sequence or background error caption, or come back as text from find_frames.
 */
#include "animation/frame_sequence.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>

#include "animation/prefixed_host.h"
#include "engine/background_reader.h"
#include "engine/file_handle.h"
#include "engine/source_reader.h"
#include "engine/working_blocks.h"

namespace animation {
namespace {

std::string_view kind_name(engine::SourceFormat format) {
    switch (format) {
    case engine::SourceFormat::Bmp: return "a BMP file";
    case engine::SourceFormat::Targa: return "a Targa file";
    case engine::SourceFormat::Png: return "a PNG file";
    case engine::SourceFormat::Jpeg: return "a JPEG file";
    }
    // Reached only for a format value that none of the cases above names.
    return "a picture";
}

std::string size_text(const engine::SourceImage& image) {
    return std::to_string(image.width) + " x " + std::to_string(image.height);
}

// Reads the header of one frame; false after its messages.
bool read_frame_header(engine::Host& host, const std::string& path, std::span<uint8_t> scratch,
                       engine::SourceImage& image) {
    // Messages from opening or reading are led by the frame's path, so the failing frame is named.
    PrefixedHost frame_host(host, path);
    engine::FileHandle file;
    return engine::open_source(frame_host, file, path) &&
           engine::read_source_header(frame_host, file, scratch, image);
}

// The frames numbered above `last` in the folder of `name`, and the lowest such number. Only a
// name whose number field lies in the file name (not in a folder's) is counted.
void count_frames_after(const NumberedName& name, int last, int& count, int& lowest) {
    count = 0;
    lowest = INT_MAX;
    // A '/' after the field means the number sits in a folder name; such names are not scanned and
    // count nothing.
    if (name.after.find('/') != std::string::npos) return;
    const std::size_t slash = name.before.rfind('/');
    // The folder keeps its trailing slash; with no slash the current folder is scanned and the
    // stem is the whole text before the field.
    const std::string folder = slash == std::string::npos ? "." : name.before.substr(0, slash + 1);
    const std::string stem =
        slash == std::string::npos ? name.before : name.before.substr(slash + 1);
    // With the error_code form, an unreadable folder yields no entries instead of throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        // The file name must be longer than stem plus after, so at least one character lies
        // between them.
        if (file.size() <= stem.size() + name.after.size() || !file.starts_with(stem) ||
            !file.ends_with(name.after))
            continue;
        const std::string_view digits = std::string_view(file).substr(
            stem.size(), file.size() - stem.size() - name.after.size());
        // At most nine digits keeps std::stoi within int range, since 999999999 is below INT_MAX.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const int number = std::stoi(std::string(digits));
        // Only the file that the frame's own name gives: "f7.tga" is no frame of "f%02d.tga".
        if (number <= last ||
            frame_name(name, number) != name.before + std::string(digits) + name.after)
            continue;
        // A number whose file name matches still needs frame_exists, which rejects folders.
        if (!frame_exists(frame_name(name, number))) continue;
        ++count;
        lowest = std::min(lowest, number);
    }
}

void refuse(engine::Host& host, const std::string& text) {
    host.message_box(text, kSequenceErrorCaption, engine::MessageIcon::Stop);
}

}  // namespace

bool frame_exists(const std::string& path) {
    struct stat status {};
    // Anything stat finds that is not a directory counts; stat follows symbolic links, so a link
    // to a file counts too.
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool find_frames(const NumberedName& name, std::optional<int> start, FrameSequence& frames,
                 std::string& error) {
    frames.name = name;
    // A given start must exist itself; no other number is tried in its place.
    if (start) {
        frames.first = *start;
        if (!frame_exists(frame_name(name, *start))) {
            error = "There is no frame " + frame_name(name, *start) + " to start the sequence with";
            return false;
        }
    } else if (frame_exists(frame_name(name, 0))) {
        frames.first = 0;
    } else if (frame_exists(frame_name(name, 1))) {
        frames.first = 1;
    } else {
        error = "The sequence has no first frame: neither " + frame_name(name, 0) + " nor " +
                frame_name(name, 1) +
                " exists (give --start-number for a sequence that starts later)";
        return false;
    }
    frames.count = 1;
    // The INT_MAX guard keeps first + count from overflowing. Example: frames 0 to 41 present and
    // 42 missing give count 42.
    while (frames.first + frames.count < INT_MAX && frame_exists(frames.path(frames.count)))
        ++frames.count;
    // The number passed is the first missing one, so only frames after the gap are counted.
    count_frames_after(name, frames.first + frames.count, frames.left_out, frames.first_left_out);
    return true;
}

std::string gap_warning(const FrameSequence& frames) {
    // A single picture, or a sequence with nothing after its gap, gives no warning.
    if (!frames.numbered || frames.left_out == 0) return {};
    // missing is the first number not found, one past the last frame taken.
    const int missing = frames.first + frames.count;
    return "The sequence stops at frame " + std::to_string(missing - 1) + ": " +
           frame_name(frames.name, missing) + " is missing, so " + std::to_string(frames.left_out) +
           (frames.left_out == 1 ? " later frame" : " later frames") + " (from " +
           frame_name(frames.name, frames.first_left_out) + ") " +
           (frames.left_out == 1 ? "is" : "are") + " left out";
}

FrameSequence single_frame(std::string_view path) {
    FrameSequence frames;
    // With no field and numbered false, the whole path is kept in before.
    frames.name.before = path;
    frames.numbered = false;
    frames.count = 1;
    return frames;
}

bool check_frames(engine::Host& host, const FrameSequence& frames, int& width, int& height) {
    // One scratch line serves every header read.
    const auto scratch = engine::allocate_zeroed<uint8_t>(engine::kImageLineBytes);
    if (!scratch) {
        refuse(host, "Error trying to allocate memory for Image line");
        return false;
    }
    const std::span<uint8_t> line(scratch.get(), engine::kImageLineBytes);
    engine::SourceImage first, frame;
    // Width and height come from the first frame, and every later frame must match it.
    if (!read_frame_header(host, frames.path(0), line, first)) return false;
    width = first.width;
    height = first.height;
    for (int i = 1; i < frames.count; ++i) {
        if (!read_frame_header(host, frames.path(i), line, frame)) return false;
        if (frame.format != first.format) {
            refuse(host, "Frame " + frames.path(i) + " is " + std::string(kind_name(frame.format)) +
                             ", but " + frames.path(0) + " is " +
                             std::string(kind_name(first.format)) +
                             ": all frames must be of one kind");
            return false;
        }
        if (frame.width != first.width || frame.height != first.height) {
            refuse(host, "Frame " + frames.path(i) + " is " + size_text(frame) + " pixels, but " +
                             frames.path(0) + " is " + size_text(first) +
                             ": all frames must be of one size");
            return false;
        }
    }
    return true;
}

bool check_background_frames(engine::Host& host, const FrameSequence& frames,
                             const NumberedName& background) {
    for (int i = 0; i < frames.count; ++i) {
        // Backgrounds use the frame's number (first + i), not its index, so they line up with the
        // source numbering.
        const std::string path = frame_name(background, frames.first + i);
        if (frame_exists(path)) continue;
        host.message_box("There is no background " + path + " for the frame " + frames.path(i),
                         engine::kBackgroundErrorCaption, engine::MessageIcon::Stop);
        return false;
    }
    return true;
}

}  // namespace animation
