/*
 * Checks that frame-name patterns are classed as numbered, plain or two-field. For numbered
 * patterns, frame 7 must expand with the field's width and zero padding, and a doubled percent
 * sign must become one literal percent.
 */
#include "animation/frame_names.h"

#include <gtest/gtest.h>

namespace animation {
namespace {

TEST(FrameNames, NumberFieldsAndWhatIsNotOne) {
    struct Case {
        std::string_view text;
        NameKind kind;
        std::string frame_7;  // the name of frame 7 when numbered
    };
    const Case cases[] = {
        {"depth_%04d.png", NameKind::Numbered, "depth_0007.png"},
        {"f%d.tga", NameKind::Numbered, "f7.tga"},
        {"dir_%%/f%3d.bmp", NameKind::Numbered, "dir_%/f007.bmp"},
        {"plain.tga", NameKind::Plain, ""},
        {"100%.tga", NameKind::Plain, ""},
        {"%s_%x.tga", NameKind::Plain, ""},
        {"a%d_%02d.tga", NameKind::TwoFields, ""},
    };
    for (const Case& c : cases) {
        NumberedName name;
        EXPECT_EQ(parse_numbered_name(c.text, name), c.kind) << c.text;
        if (c.kind == NameKind::Numbered) {
            // Under "%3d", frame 7 must come out as "007": a width pads with zeros here, not
            // spaces.
            EXPECT_EQ(frame_name(name, 7), c.frame_7) << c.text;
        }
    }
}

}  // namespace
}  // namespace animation
