// Resources: programs register their menus, dialog templates, icons, bitmaps and strings by name
// (or number) at start; LoadMenu, DialogBox, LoadIcon, LoadBitmap and LoadString find them here.
#pragma once

#include <cstdint>
#include <span>

#include "win/types.h"

namespace win {

// [SECTION] Menus: a menu bar is a list of pop-ups; an item with id 0 and no text is a separator.
struct MenuItemTemplate {
    const char* text;  // "&Open...\tF3": '&' marks the mnemonic, '\t' starts the key text
    UINT id;
    UINT flags;  // MF_GRAYED, MF_CHECKED at load
};
struct PopupTemplate {
    const char* text;  // "&File"
    std::span<const MenuItemTemplate> items;
};
struct MenuTemplate {
    std::span<const PopupTemplate> popups;
};

// [SECTION] Dialog templates, in dialog units (base units from the dialog's font)
struct DialogItemTemplate {
    const char* class_name;  // "button", "edit", "static", "listbox", "combobox" or registered
    const char* text;
    int id;
    int x, y, cx, cy;
    DWORD style;  // WS_CHILD | WS_VISIBLE are implied
};
struct DialogTemplate {
    DWORD style;
    int x, y, cx, cy;
    const char* caption;
    const char* font_face;  // "MS Sans Serif"
    int font_point_size;    // 8
    std::span<const DialogItemTemplate> items;
};

// [SECTION] Icons (32 x 32) and bitmaps
// Pixels 0xAARRGGBB row-major; alpha 0 is transparent.
struct ImageResource {
    int width, height;
    std::span<const uint32_t> pixels;
};

void RegisterMenuResource(const char* name, const MenuTemplate* menu);
void RegisterDialogResource(const char* name, const DialogTemplate* dialog);
// Numbered templates ("#11", "#400") are registered and looked up by that string.
void RegisterIconResource(const char* name, const ImageResource* icon);
void RegisterBitmapResource(const char* name, const ImageResource* bitmap);
void RegisterStringResource(UINT id, const char* text);

const MenuTemplate* FindMenuResource(const char* name);
const DialogTemplate* FindDialogResource(const char* name);
const ImageResource* FindIconResource(const char* name);
const ImageResource* FindBitmapResource(const char* name);
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);  // 0 when missing

}  // namespace win
