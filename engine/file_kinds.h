// File kinds told from names, for the front ends. The engine tells a source's kind from its
// content; a destination's kind, and the type a file counts as in the Generate checks, go by
// the name's extension, compared case-blind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/file_handle.h"

namespace engine {

// "-" stands for standard input as a source and standard output as a destination.
inline constexpr std::string_view kStandardStream = "-";

// Whether `path` ends in `extension` (".png"), letter case not counting.
bool has_extension(std::string_view path, std::string_view extension);

// A PNG destination: a name ending in .png, or standard output.
bool names_png_destination(std::string_view path);

// A PNG or JPEG picture by its name (.png, .jpg, .jpeg). Such a source or background counts as
// a Targa file in the type checks: a PNG or JPEG source acts as a Targa source.
bool names_png_or_jpeg(std::string_view path);

// Pictures of kinds that are not read, told from a file's first bytes where that is sure. A
// Targa file has no signature, so anything else is left to the Targa reader: only signatures
// that no Targa header can start with, an empty file, and text are recognised. Text is 14
// printable bytes or white space: its second byte is never a Targa colour map type (0 or 1),
// and "BM" starts a BMP file whatever follows. The main window's readers keep their own
// messages for empty and short files; the readers call Empty nothing foreign.
enum class ForeignKind { None, Empty, Text, Gif, WebP, Tiff };

inline constexpr std::size_t kKindBytes = 14;  // the bytes that tell the kind

// `first` holds the file's first bytes (kKindBytes, fewer when the file is shorter).
ForeignKind foreign_kind(std::span<const uint8_t> first);
// The kind of the regular file `path`; None for anything else ("-", a pipe, a device, a file
// that cannot be read), which the readers then judge.
ForeignKind foreign_kind_of_file(std::string_view path);
// The kind as the job's readers judge it from the bytes read from `file`: nothing foreign after
// a failed read, and an empty file left to their own message.
ForeignKind job_foreign_kind(const files::FileHandle& file, std::span<const uint8_t> first);

// The refusal of such a file: "The source file is a GIF picture: ..." for `role` "source".
std::string foreign_kind_message(std::string_view role, ForeignKind kind);

}  // namespace engine
