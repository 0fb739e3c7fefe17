#include "depthmap/font_name.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <memory>

namespace depthmap {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Loads fontconfig's configuration once. It is never released: the text layout keeps fonts of
// it in caches of its own until the program ends, and releasing it under them is a fault.
bool fontconfig_ready() {
    static const bool ready = FcInit() != FcFalse;
    return ready;
}

Pattern parse_name(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return nullptr;
    const std::string text(name);
    return Pattern(FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str())));
}

bool is_generic_family(const char* family) {
    constexpr std::array<const char*, 10> kGeneric = {
        "sans-serif", "sans",    "serif",     "monospace", "mono",
        "cursive",    "fantasy", "system-ui", "emoji",     "math"};
    for (const char* generic : kGeneric)
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                               reinterpret_cast<const FcChar8*>(generic)) == 0)
            return true;
    return false;
}

// Compares as fontconfig does: letter case and spaces do not count.
bool family_installed(const FcChar8* family) {
    Pattern wanted(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (!wanted || !objects) {
        if (objects) FcObjectSetDestroy(objects);
        return false;
    }
    FcFontSet* fonts = FcFontList(nullptr, wanted.get(), objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    return found;
}

}  // namespace

FontNameCheck check_font_name(std::string_view name) {
    if (!fontconfig_ready()) return FontNameCheck::Missing;
    const Pattern pattern = parse_name(name);
    if (!pattern) return FontNameCheck::Unreadable;
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return FontNameCheck::Installed;
    // The configuration adds families: the ones it puts in the name's place ("same" or
    // "strong") count; the weak ones are its fallback for any name, the default font.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    for (int i = 0;
         FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch;
         ++i) {
        if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
        const auto* text = reinterpret_cast<const char*>(value.u.s);
        if (is_generic_family(text) || family_installed(value.u.s)) return FontNameCheck::Installed;
    }
    return FontNameCheck::Missing;
}

PangoFontDescription* font_description(std::string_view name) {
    if (!fontconfig_ready()) return nullptr;
    const Pattern pattern = parse_name(name);
    if (!pattern) return nullptr;
    // A name of a style alone (":bold") is the default family in that style.
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>("sans-serif"));
    return pango_fc_font_description_from_pattern(pattern.get(), FALSE);
}

}  // namespace depthmap
