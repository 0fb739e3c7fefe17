/*
 * Turns the raw bytes of --text into UTF-8 ready for layout. decode_utf8 turns the bytes into code
 * points, with U+FFFD for each byte that starts no valid sequence. layout_text then resolves the
 * escapes, expands tabs using a running column and drops control characters. append_utf8 encodes
 * each kept code point again.
 */
#include "depthmap/layout_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace depthmap {
namespace {

// A code point per character; bytes that are not UTF-8 become U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = uint8_t(text[i]);
        // The lead byte gives how many continuation bytes follow: 0xE2 gives 2. 0xC0, 0xC1 and
        // bytes from 0xF5 up never lead, so they give -1.
        const int extra = byte < 0x80                   ? 0
                          : byte >= 0xF0 && byte < 0xF5 ? 3
                          : byte >= 0xE0 && byte < 0xF0 ? 2
                          : byte >= 0xC2 && byte < 0xE0 ? 1
                                                        : -1;
        char32_t code = extra == 0   ? byte
                        : extra == 1 ? byte & 0x1F
                        : extra == 2 ? byte & 0x0F
                                     : byte & 0x07;
        // The whole sequence must end before the text does. A cut-off sequence yields one U+FFFD
        // for its lead byte, and decoding goes on at the next byte.
        bool valid = extra >= 0 && i + std::size_t(std::max(extra, 0)) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = uint8_t(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are not characters either.
        constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by the count of continuation bytes. E0 80 80 decodes to 0, which is
        // below 0x800, so it is refused as overlong.
        valid = valid && code <= 0x10FFFF && code >= kSmallest[std::max(extra, 0)] &&
                (code < 0xD800 || code > 0xDFFF);
        out.push_back(valid ? code : U'\uFFFD');
        // A bad lead advances one byte only, so a valid character after it is still read.
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

void append_utf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

}  // namespace

std::string layout_text(std::string_view text) {
    const std::vector<char32_t> codes = decode_utf8(text);
    std::string out;
    // Counts the code points kept on the current line, not their display width, so wide characters
    // still move it by one.
    int column = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char32_t code = codes[i];
        if (code == U'\\' && i + 1 < codes.size() &&
            (codes[i + 1] == U'n' || codes[i + 1] == U'\\'))
            code = codes[++i] == U'n' ? U'\n' : U'\\';
        if (code == U'\n') {
            out += '\n';
            column = 0;
        } else if (code == U'\t') {
            // A do-while so a tab always adds at least one space: from column 3 it adds five
            // spaces to reach 8, and from column 8 it adds eight to reach 16.
            do {
                out += ' ';
            } while (++column % kTabColumns != 0);
        } else if (!is_control(code)) {
            append_utf8(code, out);
            ++column;
        }
    }
    return out;
}

}  // namespace depthmap
