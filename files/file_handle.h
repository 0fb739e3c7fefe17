// An open file, closed when the handle goes out of scope, whatever path the code takes.
// Reads and writes are all-or-nothing: a short read (end of file) or a short write (full disk)
// is a failure, so a truncated file or a failed write is never taken as success. The handle
// keeps the system's reason for its last failure, so that a caller can say why.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace files {

class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor, int error = 0) : descriptor_(descriptor), error_(error) {}
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.release()), error_(other.error_) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    bool is_open() const { return descriptor_ >= 0; }
    // The errno of the last open, read, write, seek or close that failed; 0 when none failed or
    // when the only failure was a file that ended early (which has no system reason).
    int error() const { return error_; }
    int descriptor() const { return descriptor_; }
    int release();
    // Closes now; false when the system reports an error (data may not have reached the disk).
    bool close();

    // Reads exactly bytes.size() bytes from the current position.
    bool read_exact(std::span<uint8_t> bytes) { return read_up_to(bytes) == bytes.size(); }
    // Reads until `bytes` is full, the file ends or an error: returns the bytes read.
    std::size_t read_up_to(std::span<uint8_t> bytes);
    // Reads exactly bytes.size() bytes at `offset`, leaving the current position alone.
    bool read_exact_at(uint64_t offset, std::span<uint8_t> bytes);
    // Writes all bytes at the current position.
    bool write_all(std::span<const uint8_t> bytes) { return write_up_to(bytes) == bytes.size(); }
    // Writes until every byte is written or an error: returns the bytes written.
    std::size_t write_up_to(std::span<const uint8_t> bytes);
    bool seek(uint64_t offset);
    // False for pipes and terminals, which are read and written in order only.
    bool is_seekable() const;
    std::optional<uint64_t> size() const;

private:
    int descriptor_ = -1;
    int error_ = 0;
};

// Opens an existing file for reading only; not open on failure.
FileHandle open_for_reading(std::string_view path);
// Creates a file for writing, or empties an existing one; not open on failure.
FileHandle create_for_writing(std::string_view path);
// A new file without a name, for reading and writing, in $TMPDIR (else /tmp); it goes away when
// closed. Not open on failure.
FileHandle open_unnamed_temporary();

// The system's text for an errno value ("No such file or directory").
std::string_view error_text(int error);

}  // namespace files
