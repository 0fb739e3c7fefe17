/*
 * Holds a conversion's files: the input read as binary, and the output written through a stdio
 * stream onto an atomic destination that is put in place only when closing succeeds. Every read,
 * skip, rewind, write and seek prints its own failure message, naming the file and what was being
 * read, and returns false so callers only need to stop. The order is open_conversion_input,
 * create_conversion_output, the reads and writes, then close_conversion_files, which commits or
 * discards the output.
 */
#include "converters/converter_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace converters {

namespace {

// Skipping 10000 bytes reads 4096, 4096, then 1808.
constexpr size_t kSkipChunkBytes = 4096;

void report_read_failure(const ConversionFiles& files, const char* what) {
    // ferror tells a read error apart from a file that simply ended early.
    if (std::ferror(files.input.get()))
        std::printf("\nERROR: Cannot read %s of input file '%s'!\n", what, files.input_name);
    else
        std::printf("\nERROR: Input file '%s' ends before %s!\n", files.input_name, what);
}

// Creating the output would empty the input before it has been read.
bool names_the_input(const char* output_name, std::FILE* input) {
    struct stat input_status, output_status;
    // The same device and inode means the same file even under another name; an output that does
    // not exist yet fails stat and gives false.
    return fstat(fileno(input), &input_status) == 0 && stat(output_name, &output_status) == 0 &&
           input_status.st_dev == output_status.st_dev &&
           input_status.st_ino == output_status.st_ino;
}

void report_write_failure(const ConversionFiles& files) {
    std::printf("\nERROR: Cannot write output file '%s'!\n", files.output_name);
}

}  // namespace

bool open_conversion_input(const char* input_name, const char* output_name,
                           ConversionFiles& files) {
    files.input_name = input_name;
    files.output_name = output_name;
    // Both names are stored before the open, so later messages can name the files even after a
    // failure here.
    files.input.reset(std::fopen(input_name, "rb"));
    if (!files.input) {
        std::fprintf(stderr, "\nCannot open input file '%s'\n", input_name);
        return false;
    }
    if (names_the_input(output_name, files.input.get())) {
        std::fprintf(stderr, "\nCannot open output file '%s' (it is the input file)\n",
                     output_name);
        return false;
    }
    return true;
}

bool create_conversion_output(ConversionFiles& files) {
    if (files.destination.open(files.output_name)) {
        // The stream writes through its own descriptor, which it closes before the commit.
        const int descriptor = ::dup(files.destination.file().descriptor());
        // A failed dup leaves output null and falls through to discarding the destination.
        if (descriptor >= 0) files.output.reset(::fdopen(descriptor, "wb"));
        if (files.output) return true;
        if (descriptor >= 0) ::close(descriptor);
        files.destination.discard();
    }
    std::fprintf(stderr, "\nCannot open output file '%s'\n", files.output_name);
    return false;
}

bool read_input(ConversionFiles& files, std::span<uint8_t> bytes, const char* what) {
    // An empty span may have no storage at all; there is nothing to read.
    if (bytes.empty()) return true;
    // A short count, whether from an error or from the end of the file, is a failure.
    if (std::fread(bytes.data(), 1, bytes.size(), files.input.get()) == bytes.size()) return true;
    report_read_failure(files, what);
    return false;
}

bool skip_input(ConversionFiles& files, uint64_t count, const char* what) {
    std::array<uint8_t, kSkipChunkBytes> scratch;
    while (count > 0) {
        // The chunk is never larger than the scratch buffer, so the cast to size_t cannot
        // truncate.
        const size_t chunk = count < scratch.size() ? size_t(count) : scratch.size();
        if (!read_input(files, std::span(scratch).first(chunk), what)) return false;
        count -= chunk;
    }
    return true;
}

bool read_input_line(ConversionFiles& files, std::span<uint8_t> bytes, long line) {
    char what[32];
    std::snprintf(what, sizeof what, "line %ld", line);
    return read_input(files, bytes, what);
}

bool rewind_input(ConversionFiles& files) {
    if (std::fseek(files.input.get(), 0, SEEK_SET) == 0) return true;
    std::printf("\nERROR: Cannot read input file '%s' a second time!\n", files.input_name);
    return false;
}

bool write_output(ConversionFiles& files, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), files.output.get()) == bytes.size()) return true;
    report_write_failure(files);
    return false;
}

bool seek_output(ConversionFiles& files, uint64_t offset) {
    // fseek takes a long; larger offsets are refused rather than wrapped.
    if (offset <= uint64_t(std::numeric_limits<long>::max()) &&
        std::fseek(files.output.get(), long(offset), SEEK_SET) == 0)
        return true;
    report_write_failure(files);
    return false;
}

bool close_conversion_files(ConversionFiles& files) {
    files.input.reset();
    std::FILE* output = files.output.release();
    // fclose flushes the buffered writes. Only when both the close and the commit succeed does the
    // output replace the file; an output that was never created also ends in discard and the
    // message.
    if (output != nullptr && std::fclose(output) == 0 && files.destination.commit()) return true;
    files.destination.discard();
    report_write_failure(files);
    return false;
}

}  // namespace converters
