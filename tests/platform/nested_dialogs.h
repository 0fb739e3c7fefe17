// For the random-input tests: no dialog may open inside another of its own kind.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/user/testing.h"

namespace win::testing {

// Checks the modal windows open now; `kind_of(window)` names a window's kind.
template <class KindOf>
void expect_no_dialog_inside_its_kind(KindOf kind_of) {
    std::set<std::string> kinds;
    std::string open;
    for (HWND w : OpenModalWindows()) {
        open += "[" + kind_of(w) + "] ";
        EXPECT_TRUE(kinds.insert(kind_of(w)).second)
            << "a dialog opened inside another of its kind: " << open;
    }
}

}  // namespace win::testing
