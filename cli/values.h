// Option values: numbers within a range, and one word out of a few.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cli {

// A decimal number, digits only (no sign, no spaces), within low..high.
std::optional<int> parse_number(std::string_view text, int low, int high);

template <class T>
struct Choice {
    std::string_view word;
    T value;
};

// The value of the choice whose word is `word` exactly.
template <class T, std::size_t N>
std::optional<T> find_choice(const std::array<Choice<T>, N>& choices, std::string_view word) {
    for (const Choice<T>& choice : choices)
        if (choice.word == word) return choice.value;
    return std::nullopt;
}

}  // namespace cli
