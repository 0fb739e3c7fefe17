// The main window's menu, "TervixMenu". Checked and greyed flags are the items' state at start.
#include "platform/windows.h"

namespace resources {

namespace {

using win::MenuItemTemplate;
using win::PopupTemplate;
// These short aliases keep the item tables below narrow.
constexpr win::UINT kChecked = win::MF_CHECKED;
constexpr win::UINT kGreyed = win::MF_GRAYED;
// A null label with id 0 and no flags. It splits kOptionItems into its groups.
constexpr MenuItemTemplate kSeparator{nullptr, 0, 0};

constexpr MenuItemTemplate kFileItems[] = {{"E&xit", 256, 0}};
constexpr MenuItemTemplate kConfigureItems[] = {{"&Preferences...", 2816, 0}};
// Within each choice group, exactly one item starts checked: Diverging, Disable Filter, Maximize
// Quality, No Guide Dots, Use Red and Oversample Off. Invert Depth and Hidden Surfaces stand alone
// and start unchecked.
constexpr MenuItemTemplate kOptionItems[] = {
    {"&Diverging...", 3072, kChecked},
    {"&Converging...", 3328, 0},
    kSeparator,
    {"&Enable Filter...", 3584, 0},
    {"D&isable Filter...", 3840, kChecked},
    kSeparator,
    {"&Maximize Quality...", 4352, kChecked},
    {"Ma&ximize Depth...", 4096, 0},
    kSeparator,
    {"&Add Guide Dots...", 4864, 0},
    {"&No Guide Dots...", 5120, kChecked},
    kSeparator,
    {"Use &Red...", 4608, kChecked},
    {"Use &Green...", 5376, 0},
    {"Use &Blue...", 5632, 0},
    kSeparator,
    {"In&vert Depth", 9728, 0},
    kSeparator,
    {"&Oversample Off", 9984, kChecked},
    {"Oversample &2", 10240, 0},
    {"Oversample &4", 10496, 0},
    {"Oversample &8", 10752, 0},
    kSeparator,
    {"&Hidden Surfaces", 11008, 0},
};
// The three file views start greyed. Only Browse is enabled at start.
constexpr MenuItemTemplate kViewItems[] = {
    {"&Source File...", 1792, kGreyed},
    {"&Destination File...", 2048, kGreyed},
    {"&Background File...", 2304, kGreyed},
    {"B&rowse...", 2560, 0},
};
constexpr MenuItemTemplate kHelpItems[] = {
    {"&Contents...", 1024, 0},
    {"&Search...", 1280, 0},
    {"&About...", 768, 0},
};

// Each popup is given its title and its item table. The order here is the order of the popups in
// the template.
constexpr PopupTemplate kPopups[] = {
    {"&File", kFileItems}, {"&Configure", kConfigureItems}, {"&Options", kOptionItems},
    {"&View", kViewItems}, {"&Help", kHelpItems},
};

}  // namespace

// At namespace scope a const object would have internal linkage. The explicit extern lets
// register_resources.cpp reach it through its extern declaration.
extern const win::MenuTemplate kTervixMenu{kPopups};

}  // namespace resources
