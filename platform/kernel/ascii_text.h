// ASCII letter case for names the layer compares case-blind (internal to the layer).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace win::detail {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

inline std::string AsciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

inline bool SameTextCaseBlind(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

}  // namespace win::detail
