/*
 * Tells file kinds apart by a name's extension and by a file's leading bytes. has_extension
 * compares a lowered tail of the name, and the name tests build on it. foreign_kind checks
 * signatures in the first kKindBytes bytes, then tests for text. foreign_kind_of_file and
 * job_foreign_kind feed it bytes from a path or from a read the job already made, and turn failed
 * reads into None. foreign_kind_message turns a kind into the refusal text.
 */
#include "engine/file_kinds.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace engine {

bool has_extension(std::string_view path, std::string_view extension) {
    if (path.size() < extension.size()) return false;
    const std::string_view tail = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // Only the path's letters are lowered, so `extension` must be given in lower case:
        // "photo.PNG" matches ".png" but never ".PNG".
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != extension[i]) return false;
    }
    return true;
}

bool names_png_destination(std::string_view path) {
    return path == kStandardStream || has_extension(path, ".png");
}

bool names_png_or_jpeg(std::string_view path) {
    return has_extension(path, ".png") || has_extension(path, ".jpg") ||
           has_extension(path, ".jpeg");
}

namespace {

bool starts_with(std::span<const uint8_t> bytes, std::string_view signature) {
    if (bytes.size() < signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i)
        if (bytes[i] != uint8_t(signature[i])) return false;
    return true;
}

bool is_text_byte(uint8_t byte) {
    // Bytes 0x20 to 0x7E and every byte from 0x80 up count as text, as do tab, newline and
    // carriage return; other control bytes and DEL do not.
    return (byte >= 0x20 && byte != 0x7F) || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

ForeignKind foreign_kind(std::span<const uint8_t> first) {
    // However long the span passed in, only its first kKindBytes bytes are looked at.
    first = first.first(std::min(first.size(), kKindBytes));
    if (first.empty()) return ForeignKind::Empty;
    if (starts_with(first, "BM")) return ForeignKind::None;  // read as a BMP file
    if (starts_with(first, "GIF87a") || starts_with(first, "GIF89a")) return ForeignKind::Gif;
    // WEBP sits at offset 8, after RIFF and a four-byte size. The subspan start is clamped, so a
    // span shorter than 8 bytes gives an empty tail that matches nothing.
    if (starts_with(first, "RIFF") &&
        starts_with(first.subspan(std::min<std::size_t>(8, first.size())), "WEBP"))
        return ForeignKind::WebP;
    // The views are given length 4 so that the zero byte inside each signature is compared too.
    if (starts_with(first, std::string_view("II*\0", 4)) ||
        starts_with(first, std::string_view("MM\0*", 4)))
        return ForeignKind::Tiff;
    // A few bytes are too few to tell text from a cut header.
    if (first.size() < kKindBytes) return ForeignKind::None;
    // All 14 bytes must be text; a single other byte makes the file None.
    for (const uint8_t byte : first)
        if (!is_text_byte(byte)) return ForeignKind::None;
    return ForeignKind::Text;
}

std::string foreign_kind_message(std::string_view role, ForeignKind kind) {
    std::string_view what;
    switch (kind) {
    case ForeignKind::Empty: what = "empty"; break;
    case ForeignKind::Text: what = "text, not a picture"; break;
    case ForeignKind::Gif: what = "a GIF picture"; break;
    case ForeignKind::WebP: what = "a WebP picture"; break;
    case ForeignKind::Tiff: what = "a TIFF picture"; break;
    case ForeignKind::None: what = "of an unknown kind"; break;
    }
    return "The " + std::string(role) + " file is " + std::string(what) +
           ": only PNG, JPEG, BMP and Targa pictures can be read";
}

ForeignKind foreign_kind_of_file(std::string_view path) {
    // Standard input, anything that is not a regular file, and a file that fails to open or read
    // are all left to the readers as None.
    if (path == kStandardStream) return ForeignKind::None;
    struct stat status {};
    if (::stat(std::string(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return ForeignKind::None;
    files::FileHandle file = files::open_for_reading(path);
    std::array<uint8_t, kKindBytes> first{};
    // The count is below kKindBytes for a short file, and 0 for an empty one, which foreign_kind
    // reports as Empty.
    const std::size_t got = file.is_open() ? file.read_up_to(first) : 0;
    if (!file.is_open() || file.error() != 0) return ForeignKind::None;
    return foreign_kind({first.data(), got});
}

ForeignKind job_foreign_kind(const files::FileHandle& file, std::span<const uint8_t> first) {
    const ForeignKind kind = file.error() == 0 ? foreign_kind(first) : ForeignKind::None;
    // Empty becomes None, so the readers' own empty-file message is the one shown.
    return kind == ForeignKind::Empty ? ForeignKind::None : kind;
}

}  // namespace engine
