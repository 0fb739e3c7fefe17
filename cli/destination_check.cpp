/*
 * Decides whether a named destination may be written, in a fixed order. "-" is refused only when
 * standard output is a terminal, then a name that is an existing directory is refused. A name
 * ending in one of the program's own extensions is accepted, one ending in another known picture
 * or video extension is refused with the accepted endings listed, and any other name is accepted.
 */
#include "cli/destination_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace cli {
namespace {

// Pairs an extension with the kind of file named in the refusal message.
struct PictureExtension {
    std::string_view extension;
    std::string_view kind;
};

// Kinds of pictures and videos that users name their files after.
constexpr std::array<PictureExtension, 32> kPictureExtensions = {{
    {".png", "PNG"},
    {".bmp", "BMP"},
    {".tga", "Targa"},
    {".jpg", "JPEG"},
    {".jpeg", "JPEG"},
    {".jpe", "JPEG"},
    {".jfif", "JPEG"},
    {".gif", "GIF"},
    {".webp", "WebP"},
    {".tif", "TIFF"},
    {".tiff", "TIFF"},
    {".ppm", "Netpbm"},
    {".pgm", "Netpbm"},
    {".pbm", "Netpbm"},
    {".pnm", "Netpbm"},
    {".pam", "Netpbm"},
    {".heic", "HEIF"},
    {".heif", "HEIF"},
    {".avif", "AVIF"},
    {".jxl", "JPEG XL"},
    {".jp2", "JPEG 2000"},
    {".j2k", "JPEG 2000"},
    {".ico", "icon"},
    {".exr", "OpenEXR"},
    {".hdr", "Radiance HDR"},
    {".svg", "SVG"},
    {".pcx", "PCX"},
    {".qoi", "QOI"},
    {".mp4", "MP4 video"},
    {".webm", "WebM video"},
    {".mkv", "Matroska video"},
    {".avi", "AVI video"},
}};

// The name's extension, lower case with its dot; empty when it has none.
std::string lower_extension(std::string_view path) {
    // The dot only counts after the last slash: "dir.v2/out" has no extension, "OUT.PNG" gives
    // ".png", and "a.tar.gz" gives ".gz".
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string extension(path.substr(dot));
    // Only ASCII letters are lowered.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension;
}

// ".png, .tga or .bmp"
std::string listed(std::span<const std::string_view> extensions) {
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // Three items read ".png, .tga or .bmp", two read ".png or .bmp", and one has no
        // separator.
        if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
        text += extensions[i];
    }
    return text;
}

}  // namespace

std::optional<std::string> destination_refusal(std::string_view path, const DestinationKinds& kinds,
                                               bool standard_output_is_terminal) {
    if (path == "-") {
        if (!standard_output_is_terminal) return std::nullopt;
        return std::string(
            "standard output is a terminal, where a picture cannot be shown: "
            "redirect it to a file or a pipe, or give a file name");
    }
    // When stat fails, for instance because the file does not exist yet, the directory check is
    // skipped and the name goes on to the extension checks.
    struct stat status {};
    if (::stat(std::string(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return std::string(path) + ": is a directory: give the name of a file to write";
    const std::string extension = lower_extension(path);
    // The program's own extensions are checked first, so an extension that is also in the known
    // list is still accepted.
    if (std::find(kinds.extensions.begin(), kinds.extensions.end(), extension) !=
        kinds.extensions.end())
        return std::nullopt;
    // A program writing only ".png" given "out.jpg" gets "out.jpg: JPEG files are not written:
    // give a name ending in .png".
    for (const PictureExtension& known : kPictureExtensions) {
        if (known.extension != extension) continue;
        return std::string(path) + ": " + std::string(known.kind) +
               " files are not written: give a name ending in " + listed(kinds.extensions);
    }
    // A name with no extension, or with one outside the known list, is left to the program.
    return std::nullopt;
}

// isatty returns 1 only when the descriptor refers to a terminal.
bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) != 0; }

}  // namespace cli
