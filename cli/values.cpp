/*
 * Turns option text into a bounded int.
 */
#include "cli/values.h"

#include <charconv>

namespace cli {

std::optional<int> parse_number(std::string_view text, int low, int high) {
    // Requiring a leading digit refuses "-5", "+5" and " 5".
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    int value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses trailing text such as "12x", overflow, and values outside low..high.
    if (problem != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace cli
