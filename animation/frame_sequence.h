// A sequence of numbered depth frames: where it starts, where it ends, and the checks that make
// it one animation (every frame readable, all of one kind and one size).
#pragma once

#include <optional>
#include <string>

#include "animation/frame_names.h"
#include "engine/host.h"

namespace animation {

inline constexpr std::string_view kSequenceErrorCaption = "Source File Error";
inline constexpr std::string_view kSequenceWarningCaption = "Warning";

struct FrameSequence {
    NumberedName name;  // for one picture alone, its name is `before`
    bool numbered = true;
    int first = 0;  // number of the first frame
    int count = 0;  // frames first, first + 1, ... first + count - 1 all exist
    // Frames past the first missing number, which the sequence leaves out; the first of them.
    int left_out = 0;
    int first_left_out = 0;

    std::string path(int index) const {
        return numbered ? frame_name(name, first + index) : name.before;
    }
};

// One picture as a sequence of one frame.
FrameSequence single_frame(std::string_view path);

// Finds the frames: from `start` (without one, from the first of 0 and 1 that exists) up to the
// first number that has no file, and counts the frames of higher numbers in the same folder.
// False with `error` set when there is no first frame.
bool find_frames(const NumberedName& name, std::optional<int> start, FrameSequence& frames,
                 std::string& error);

// What a sequence with frames after a gap says: which frame is missing, how many were left out.
// Empty when none were.
std::string gap_warning(const FrameSequence& frames);

// Reads every frame's header. False when one cannot be read (its messages, naming the frame, went
// to `host`) or when the frames are not all of the first one's kind and size (one message).
// `width` and `height` receive the frames' size.
bool check_frames(engine::Host& host, const FrameSequence& frames, int& width, int& height);

// The Dual-Image background of every frame, when it is numbered itself: frame k takes the
// background of the same number. False with a message when one is missing.
bool check_background_frames(engine::Host& host, const FrameSequence& frames,
                             const NumberedName& background);

// True when `path` names something that can be opened as a file.
bool frame_exists(const std::string& path);

}  // namespace animation
