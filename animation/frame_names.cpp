#include "animation/frame_names.h"

#include <cstdio>

namespace animation {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the number field at text[at] ('%'), or 0 when none starts there: "%d" or "%Nd",
// N up to two digits (a leading zero or none: the number is zero-padded either way).
std::size_t field_length(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    int width = 0;
    while (i < text.size() && is_digit(text[i]) && i - at <= 2)
        width = width * 10 + (text[i++] - '0');
    if (i >= text.size() || text[i] != 'd' || width > kMaxFieldWidth) return 0;
    return i + 1 - at;
}

}  // namespace

NameKind parse_numbered_name(std::string_view text, NumberedName& name) {
    NumberedName parsed;
    int fields = 0;
    std::string* part = &parsed.before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        const std::size_t length = field_length(text, i);
        if (length == 0) {
            *part += '%';
            continue;
        }
        if (++fields > 1) return NameKind::TwoFields;
        for (std::size_t d = i + 1; d + 1 < i + length; ++d)
            parsed.digits = parsed.digits * 10 + (text[d] - '0');
        part = &parsed.after;
        i += length - 1;
    }
    if (fields == 0) return NameKind::Plain;
    name = std::move(parsed);
    return NameKind::Numbered;
}

std::string frame_name(const NumberedName& name, int number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*d", name.digits, number);
    return name.before + digits + name.after;
}

}  // namespace animation
