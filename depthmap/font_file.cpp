#include "depthmap/font_file.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace depthmap {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Loads fontconfig's configuration once and releases it at exit: a part of it is reachable only
// in ways a leak checker cannot follow, and would be reported as lost.
bool fontconfig_ready() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

}  // namespace

bool find_font_file(std::string_view name, FontFile& file) {
    if (!fontconfig_ready()) return false;
    const std::string name_text(name);
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name_text.c_str())));
    if (!pattern) return false;
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return false;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path) return false;
    file.path = reinterpret_cast<const char*>(path);
    file.index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return true;
}

}  // namespace depthmap
