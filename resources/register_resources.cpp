/*
 * Registers the main menu and the four style icons with the platform layer by name, then the
 * dialog templates.
 */
#include <array>

#include "platform/windows.h"
#include "resources/resources.h"

namespace resources {

extern const win::MenuTemplate kTervixMenu;
extern const std::array<win::ImageResource, 4> kStyleIcons;

void register_tervix_resources() {
    win::RegisterMenuResource("TervixMenu", &kTervixMenu);
    constexpr std::array<const char*, 4> kIconNames{"TervixIcon1", "TervixIcon2", "TervixIcon3",
                                                    "TervixIcon4"};
    // kIconNames[i] is paired with kStyleIcons[i]; both arrays hold four entries, so every index
    // stays in range.
    for (size_t i = 0; i < kIconNames.size(); ++i)
        win::RegisterIconResource(kIconNames[i], &kStyleIcons[i]);
    register_tervix_dialogs();
}

}  // namespace resources
