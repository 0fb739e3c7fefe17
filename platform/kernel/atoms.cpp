// Global atoms: case-blind names with use counts, numbered from 0xC000, the range of string
// atoms that DDE partners expect. One table per process (the DDE partners live in the same
// process).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/ascii_text.h"
#include "kernel/kernel.h"

namespace win {

namespace {

constexpr ATOM FIRST_ATOM = 0xC000;
constexpr size_t MAX_ATOMS = 0x4000;
constexpr size_t MAX_ATOM_NAME = 255;

struct AtomEntry {
    std::string name;  // empty = free slot
    int uses = 0;
};

std::vector<AtomEntry>& Table() {
    static std::vector<AtomEntry> table;
    return table;
}

AtomEntry* Entry(ATOM atom) {
    if (atom < FIRST_ATOM || size_t(atom - FIRST_ATOM) >= Table().size()) return nullptr;
    AtomEntry& entry = Table()[atom - FIRST_ATOM];
    return entry.uses > 0 ? &entry : nullptr;
}

bool ValidName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strlen(name) <= MAX_ATOM_NAME;
}

}  // namespace

ATOM GlobalFindAtom(const char* name) {
    if (!ValidName(name)) return 0;
    auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].uses > 0 && detail::SameTextCaseBlind(table[i].name, name))
            return ATOM(FIRST_ATOM + i);
    return 0;
}

ATOM GlobalAddAtom(const char* name) {
    if (ATOM atom = GlobalFindAtom(name); atom != 0) {
        ++Entry(atom)->uses;
        return atom;
    }
    if (!ValidName(name)) return 0;
    auto& table = Table();
    auto free_slot =
        std::find_if(table.begin(), table.end(), [](const AtomEntry& e) { return e.uses == 0; });
    if (free_slot == table.end()) {
        if (table.size() >= MAX_ATOMS) return 0;
        free_slot = table.insert(table.end(), AtomEntry{});
    }
    *free_slot = AtomEntry{name, 1};
    return ATOM(FIRST_ATOM + (free_slot - table.begin()));
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
    const AtomEntry* entry = Entry(atom);
    if (entry == nullptr || buffer == nullptr || size <= 0) return 0;
    size_t n = std::min(entry->name.size(), size_t(size - 1));
    std::memcpy(buffer, entry->name.data(), n);
    buffer[n] = '\0';
    return UINT(n);
}

// 0 on success, the atom itself when it was unknown.
ATOM GlobalDeleteAtom(ATOM atom) {
    AtomEntry* entry = Entry(atom);
    if (entry == nullptr) return atom;
    if (--entry->uses == 0) entry->name.clear();
    return 0;
}

}  // namespace win
