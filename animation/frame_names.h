// Names of numbered frames: a file name with one printf-style number field, as image-sequence
// tools write them ("depth_%04d.png" for depth_0000.png, depth_0001.png, ...; "f%d.tga" for
// f0.tga, f1.tga, ...). "%%" stands for a percent sign in a name with a field.
#pragma once

#include <string>
#include <string_view>

namespace animation {

inline constexpr int kMaxFieldWidth = 20;  // "%020d" at most

struct NumberedName {
    std::string before, after;  // the text around the field
    int digits = 0;             // the number is padded with zeros to this many digits
};

enum class NameKind {
    Plain,      // no number field: one picture
    Numbered,   // one number field
    TwoFields,  // more than one number field: not a name this program can number
};

// What `text` is; for Numbered, `name` receives its parts.
NameKind parse_numbered_name(std::string_view text, NumberedName& name);

// The name of frame `number`.
std::string frame_name(const NumberedName& name, int number);

}  // namespace animation
