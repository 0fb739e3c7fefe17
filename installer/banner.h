// The installer's own artwork, drawn in code: the 636 x 84 banner across the top of the screen
// and icon 1 (a distribution disk).
#pragma once

#include "platform/windows.h"

namespace installer {

inline constexpr int kBannerWidth = 636, kBannerHeight = 84;

const win::ImageResource& banner_image();
const win::ImageResource& installer_icon();

}  // namespace installer
