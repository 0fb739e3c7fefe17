// The text of --text as it is laid out: the escapes a shell user types resolved, and the
// characters that have no place in a line of text dropped or replaced.
#pragma once

#include <string>
#include <string_view>

namespace depthmap {

inline constexpr int kTabColumns = 8;

// Valid UTF-8 for the layout: a line end, or the two characters "\n", breaks the line; "\\" is
// one backslash (so "\\n" is a backslash and an n); a backslash before anything else stays. A
// tab becomes spaces up to the next column that is a multiple of kTabColumns. A carriage return
// and the other control characters are dropped; bytes that are not UTF-8 become U+FFFD.
std::string layout_text(std::string_view text);

}  // namespace depthmap
