// Reading a stereogram of any picture kind the system reads, as grey levels, and writing a grey
// picture.
#pragma once

#include <string>

#include "reveal/grey_picture.h"

namespace reveal {

// False with `error` set when the file cannot be read.
bool load_grey_picture(const std::string& path, GreyPicture& picture, std::string& error);

// An 8-bit greyscale PNG. False with `error` set when the file cannot be written whole.
bool save_grey_picture(const std::string& path, const GreyPicture& picture, std::string& error);

}  // namespace reveal
