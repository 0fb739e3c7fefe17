// A destination file that only a complete result replaces.
//
// open() decides how the destination is written:
// - a regular file, or a name that does not exist yet: a new temporary file in the same folder
//   (hidden, named after the destination), which commit() renames over the destination. The
//   new file gets the old file's permission bits (and its owner where the system allows); a new
//   name gets the usual 0666 (or the mode asked for) less the umask. A symbolic link is followed: the file it points at
//   is replaced and the link stays.
// - anything else (a pipe, a terminal, /dev/stdout, a device) cannot be replaced: it is opened
//   and written directly, and commit() only closes it. So are names under /dev and /proc, which
//   stand for descriptors and devices even when they resolve to a regular file.
// - hold_for(stream) (standard output given as "-"): the result goes into an unnamed temporary
//   file, and commit() copies it to the stream, so a failed picture writes nothing there.
// An existing destination that the user may not write is refused as opening it would be.
//
// Until commit() succeeds the destination is untouched, byte for byte. If commit() fails, or it
// is never called (discard(), the destructor), the temporary file is removed, so a failed write
// leaves the folder as it was. A program that is interrupted removes the temporary file when it
// called clean_up_on_signals() (files/interruption_cleanup.h); SIGKILL leaves it behind.
//
// Every failure keeps the system's reason in error().
#pragma once

#include <sys/stat.h>
#include <string>
#include <string_view>

#include "files/file_handle.h"

namespace files {

class AtomicDestination {
public:
    AtomicDestination() = default;
    AtomicDestination(const AtomicDestination&) = delete;
    AtomicDestination& operator=(const AtomicDestination&) = delete;
    ~AtomicDestination() { discard(); }

    // Opens the file that the result is written to; false (error() set) when it cannot be made.
    // A new file gets `new_mode` less the umask.
    bool open(std::string_view path, mode_t new_mode = 0666);
    // Writes directly to a file the caller has opened (for the frames of an animation);
    // commit() closes this handle.
    void adopt(FileHandle file);
    // Writes to `stream`, which nothing written can be taken back from, only once commit() is
    // called; until then the result waits in an unnamed temporary file. Where none can be made,
    // the stream is written directly.
    void hold_for(FileHandle stream);
    // The file to write, positioned at offset 0. A caller that writes through another interface
    // writes to a duplicate of its descriptor (dup) and closes that before commit().
    FileHandle& file() { return file_; }
    bool is_direct() const { return direct_; }
    // The name the result is written under until commit(): the temporary file, or the
    // destination itself when it is written directly; for another program that writes the file
    // by its name.
    const std::string& written_name() const { return temporary_.empty() ? target_ : temporary_; }

    // Makes the written result the destination: closes it (which reports what the system could
    // not write) and renames it over the destination. There is no fsync: the rename that
    // replaces a file is ordered after its data by the usual Linux file systems, and a forced
    // flush would make every picture wait for the disk. False (error() set) when any of that fails; the destination is
    // then as it was and the temporary file is gone.
    bool commit();
    // Drops what was written. Nothing happens to the destination.
    void discard();

    // The errno of the failure, or the file's own error.
    int error() const { return error_ != 0 ? error_ : file_.error(); }

private:
    bool open_temporary(const std::string& target, const struct stat* existing, mode_t new_mode);
    bool fail(int error);
    bool copy_to_stream();

    FileHandle file_;
    FileHandle stream_;      // where a held result goes on commit()
    std::string temporary_;  // empty when written directly or when done
    std::string target_;
    int tracked_ = -1;  // the temporary file's place in the interruption table
    bool direct_ = false;
    int error_ = 0;
};

}  // namespace files
