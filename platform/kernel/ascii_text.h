// ASCII letter case for names the layer compares case-blind, and a hash for names made from
// text (internal to the layer).
#pragma once

#include <algorithm>
#include <cstdint>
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

// A short stable hash (FNV-1a) for file names made from text.
inline uint32_t TextHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace win::detail
