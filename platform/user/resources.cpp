// The resource registry: programs register their tables by name at start; the loaders look
// them up here. Names are compared exactly ("#11" for numbered templates).
#include "user/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace win {
namespace {

// One table per kind; icons and bitmaps share a record type, so the kind keeps them apart.
enum Kind { kMenus, kDialogs, kIcons, kBitmaps };

template <typename T, Kind kind>
std::map<std::string, const T*>& registry() {
    static std::map<std::string, const T*> entries;
    return entries;
}

// Registering nullptr removes the name.
template <Kind kind, typename T>
void register_entry(const char* name, const T* entry) {
    if (!name) return;
    if (entry)
        registry<T, kind>()[name] = entry;
    else
        registry<T, kind>().erase(name);
}

template <Kind kind, typename T>
const T* find_entry(const char* name) {
    if (!name) return nullptr;
    auto& table = registry<T, kind>();
    auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}

std::map<UINT, std::string>& strings() {
    static std::map<UINT, std::string> table;
    return table;
}

}  // namespace

void RegisterMenuResource(const char* name, const MenuTemplate* menu) {
    register_entry<kMenus>(name, menu);
}

void RegisterDialogResource(const char* name, const DialogTemplate* dialog) {
    register_entry<kDialogs>(name, dialog);
}

void RegisterIconResource(const char* name, const ImageResource* icon) {
    register_entry<kIcons>(name, icon);
}

void RegisterBitmapResource(const char* name, const ImageResource* bitmap) {
    register_entry<kBitmaps>(name, bitmap);
}

void RegisterStringResource(UINT id, const char* text) {
    if (text)
        strings()[id] = text;
    else
        strings().erase(id);
}

const MenuTemplate* FindMenuResource(const char* name) {
    return find_entry<kMenus, MenuTemplate>(name);
}

const DialogTemplate* FindDialogResource(const char* name) {
    return find_entry<kDialogs, DialogTemplate>(name);
}

const ImageResource* FindIconResource(const char* name) {
    return find_entry<kIcons, ImageResource>(name);
}

const ImageResource* FindBitmapResource(const char* name) {
    return find_entry<kBitmaps, ImageResource>(name);
}

// Copies the string, cut to fit, always terminated; returns the characters copied.
int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    auto found = strings().find(id);
    if (!buffer || size <= 0) return 0;
    if (found == strings().end()) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = std::min(found->second.size(), size_t(size - 1));
    std::memcpy(buffer, found->second.data(), n);
    buffer[n] = '\0';
    return int(n);
}

}  // namespace win
