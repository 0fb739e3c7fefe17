// The command line of tervix-depth.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/program_lines.h"

#include "depthmap/depth_file.h"
#include "depthmap/model_view.h"
#include "depthmap/text_depth.h"

namespace depthmap {

inline constexpr int kMaxBevel = kMaxSide;

enum class DepthSource { Text, Model };

struct DepthOptions {
    DepthSource source = DepthSource::Text;
    TextRequest text;  // its width and height are the picture's for models too
    std::string model_path;
    Rotation view = *parse_view("front");
    DepthFileKind kind = DepthFileKind::Png16;
    std::string output;
};

using cli::ParseOutcome;

// Parses the arguments after the program name. Options take their value as the next argument or
// after "="; "--" ends the options. On Error, `error` says why.
ParseOutcome parse_command_line(std::span<const std::string_view> args, DepthOptions& options,
                                std::string& error);

std::string_view usage_text();

}  // namespace depthmap
