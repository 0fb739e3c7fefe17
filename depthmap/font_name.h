// Font names as fontconfig reads them ("DejaVu Sans:bold"): whether the fonts they name are
// installed, and the same name as a font description for the text layout.
#pragma once

#include <pango/pango.h>

#include <string>
#include <string_view>

namespace depthmap {

enum class FontNameCheck { Installed, Unreadable, Missing };

// Installed when a family of the name is installed, is a generic family ("sans-serif",
// "monospace"...), or is one that the configuration maps onto an installed one on purpose (a
// metric-compatible alias); a name without a family asks for the default font. Missing when
// fontconfig would only fall back to its default for it.
FontNameCheck check_font_name(std::string_view name);

// The name as a font description (family, weight, slant, width), without a size; null when the
// name cannot be read. The caller frees it with pango_font_description_free().
PangoFontDescription* font_description(std::string_view name);

}  // namespace depthmap
