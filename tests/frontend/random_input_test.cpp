// An impatient user, played by a fixed seed: thousands of random keys, clicks and typed paths,
// often typed ahead of the program, through tervix's real message loop. No dialog may open
// inside another of its kind, the open choosers accept only files that exist, the program
// ends cleanly when closed, and what it holds stays bounded.
#include <random>

#include "depth_fixture.h"
#include "dialog_fixture.h"
#include "platform/commdlg/file_dialog.h"
#include "tests/platform/nested_dialogs.h"

namespace frontend::testing {

using namespace win;
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSeed = 20;
constexpr int kActions = 3000;      // what the user does, in bursts of one to four
constexpr int kClosingSteps = 200;  // to close what is open at the end
constexpr size_t kHeapGrowthLimit = size_t(48) << 20;

// Which dialog a window is: every file chooser is one kind, the others go by their caption.
std::string kind_of(HWND w) {
    if (GetDlgItem(w, win::commdlg::kFileNameEditId)) return "file chooser";
    char caption[128] = {};
    GetWindowText(w, caption, int(sizeof caption));
    return caption;
}

std::string class_of(HWND w) {
    char name[32] = {};
    GetClassName(w, name, int(sizeof name));
    return name;
}

bool in_chooser(HWND w) {
    for (HWND top = w; top; top = GetParent(top))
        if (GetDlgItem(top, win::commdlg::kFileNameEditId)) return true;
    return false;
}

class RandomUser {
public:
    RandomUser(HWND main, std::vector<std::string> paths) : main_(main), paths_(std::move(paths)) {}

    void set_main(HWND main) { main_ = main; }

    // One burst of input, typed ahead: the program reads it all at its next look.
    void act() {
        const int burst = pick(1, 4);
        wt::TypeAhead([&] {
            for (int i = 0; i < burst; ++i) one_action();
        });
        // Something always arrives, also when an open menu takes all the input, so that no
        // loop takes the user for gone.
        PostMessage(main_, WM_NULL, 0, 0);
        actions_ += burst;
    }
    int actions() const { return actions_; }

    // Closes what is open, a dialog at a time, then the main window as its close button does.
    void close_all() {
        std::vector<HWND> open = wt::OpenModalWindows();
        if (open.empty()) {
            if (IsWindow(main_)) wt::CloseByUser(main_);
            return;
        }
        if (++closing_ % 3 == 0)
            wt::CloseByUser(open.back());
        else
            wt::KeyPress(VK_ESCAPE);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    HWND front_window() const {
        std::vector<HWND> open = wt::OpenModalWindows();
        return open.empty() ? main_ : open.back();
    }

    // The list and combo boxes of a chooser change its folder: the user stays in the test's
    // folder, so that no file outside it is ever chosen, and leaves them with Tab.
    bool focus_in_chooser_list() const {
        HWND focus = GetFocus();
        if (!focus || !in_chooser(focus)) return false;
        for (HWND w = focus; w; w = GetParent(w)) {
            const std::string name = class_of(w);
            if (name == "listbox" || name == "combobox") return true;
        }
        return false;
    }

    void click_in(HWND w) {
        RECT r;
        if (!IsWindow(w) || !GetClientRect(w, &r) || r.right <= 0 || r.bottom <= 0) return;
        wt::Click(w, pick(0, r.right - 1), pick(0, r.bottom - 1));
    }

    // A click on a button of the front window, or anywhere in the main window (which a dialog
    // may have disabled).
    void click() {
        HWND w = front_window();
        if (w == main_ || pick(0, 3) == 0) {
            click_in(main_);
            return;
        }
        std::vector<HWND> buttons;
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (class_of(c) == "button" && IsWindowEnabled(c)) buttons.push_back(c);
        if (!buttons.empty()) click_in(buttons[size_t(pick(0, int(buttons.size()) - 1))]);
    }

    void type_path() {
        HWND focus = GetFocus();
        if (focus && class_of(focus) == "edit") SendMessage(focus, EM_SETSEL, 0, -1);
        wt::TypeText(paths_[size_t(pick(0, int(paths_.size()) - 1))]);
        if (pick(0, 1)) wt::KeyPress(VK_RETURN);
    }

    void one_action() {
        static constexpr char kCommandLetters[] = "SDBCRG";
        static constexpr char kOtherKeys[] = "AEHJKLMNOPQTUVWYZ0123456789 ";
        static constexpr int kMoves[] = {VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE};
        if (focus_in_chooser_list()) {
            wt::KeyPress(VK_TAB, pick(0, 1) == 1);
            return;
        }
        const int roll = pick(0, 99);
        if (roll < 22)
            wt::KeyPress(kCommandLetters[pick(0, 5)], pick(0, 3) == 0);
        else if (roll < 30)
            wt::KeyPress(kOtherKeys[pick(0, int(sizeof kOtherKeys) - 2)]);
        else if (roll < 45)
            wt::KeyPress(kMoves[pick(0, 5)], pick(0, 2) == 0);
        else if (roll < 52)
            wt::KeyPress(VK_RETURN);
        else if (roll < 59)
            wt::KeyPress(VK_ESCAPE);
        else if (roll < 72)
            type_path();
        else if (roll < 92)
            click();
        else if (roll < 97)
            wt::KeyPress(pick(0, 1) ? 'O' : 'V', false, false, true);  // menus
        else if (roll < 99)
            wt::KeyPress(pick(0, 1) ? VK_F10 : VK_MENU);
        else
            wt::KeyPress('X');  // the program ends, and starts again
    }

    HWND main_;
    std::vector<std::string> paths_;
    std::mt19937 random_{kSeed};
    int actions_ = 0;
    int closing_ = 0;
};

class RandomInputTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // No desktop opener or viewer can start: the View and Help commands only say so.
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
        fs::create_directories(dir / "bin");
        ::setenv("PATH", (dir / "bin").c_str(), 1);
        fs::create_directories(dir / "sub");
        write_depth_targa(dir / "depth.tga", 48, 24);
        write_depth_targa(dir / "depth two.tga", 40, 16);
        std::ofstream(dir / "colors.klr") << "RED 0 100 0 100\r\nGREEN 0 100 50 50\r\n"
                                          << "BLUE 0 100 100 0\r\nBLACK 0 0 0";
        fs::current_path(dir);
        for (int kind = 0; kind < kFileKindCount; ++kind)
            front().preferences.directories[size_t(kind)] = dir.string();
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        DialogTest::TearDown();
    }

    // The typed paths: files that exist and files that do not, a folder, a wildcard, relative
    // names and nothing at all.
    std::vector<std::string> typed_paths() const {
        const std::string d = dir.string();
        return {d + "/depth.tga",
                d + "/depth two.tga",
                d + "/missing.tga",
                d + "/out.tga",
                d + "/out.bmp",
                d + "/colors.klr",
                d + "/new.klr",
                d + "/sub",
                d + "/*.tga",
                "depth.tga",
                "out2.tga",
                "nothing here",
                ""};
    }

    // Every check that holds at any moment the program waits for the user.
    void check_now() {
        wt::expect_no_dialog_inside_its_kind(kind_of);
        for (FileKind kind : {kSourceFile, kBackgroundFile, kColorFile}) {
            const std::string& path = front().files[size_t(kind)].path;
            if (path != last_paths[size_t(kind)] && !path.empty()) {
                EXPECT_TRUE(fs::is_regular_file(path)) << "chosen file missing: " << path;
            }
            last_paths[size_t(kind)] = path;
        }
        peak_heap = std::max(peak_heap, wt::HeapInUse());
    }

    void start_program() {
        last_paths = {};
        ASSERT_TRUE(prepare_main_window(GetProgramInstance()));
        main = create_main_window(SW_SHOWNORMAL);
        ASSERT_NE(main, nullptr);
        wt::Activate(main);
        for (int kind = 0; kind < kFileKindCount; ++kind)
            front().preferences.directories[size_t(kind)] = dir.string();
    }

    // The program's own loop; true when it ended because its window closed.
    bool run_program() {
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return !IsWindow(main);
    }

    std::string saved_path;
    std::array<std::string, kFileKindCount> last_paths;
    size_t peak_heap = 0;
};

TEST_F(RandomInputTest, AnImpatientUserNeverOpensADialogTwiceAndTheProgramEndsCleanly) {
    // The shared system-colour brushes are made at their first use and kept: all made now, they
    // do not count as what a run leaves behind.
    for (int index = 0; GetSysColorBrush(index); ++index) {}
    const size_t windows_before = wt::LiveWindowCount();
    const size_t objects_before = wt::LiveDrawingObjectCount();
    const size_t heap_before = wt::HeapInUse();
    peak_heap = heap_before;
    RandomUser user(main, typed_paths());
    int runs = 0, closing = 0;
    wt::SetIdleHook([&] {
        check_now();
        if (user.actions() < kActions && !HasFailure())
            user.act();
        else if (++closing <= kClosingSteps)
            user.close_all();
    });
    for (;;) {
        ++runs;
        ASSERT_TRUE(run_program()) << "the message loop ended with the window open";
        if (user.actions() >= kActions || HasFailure()) break;
        start_program();  // the user closed it with x or the File menu: start it again
        user.set_main(main);
    }
    wt::SetIdleHook(nullptr);
    EXPECT_LE(closing, kClosingSteps) << "the dialogs open at the end did not close";
    EXPECT_TRUE(wt::OpenModalWindows().empty());
    // A fresh program holds what the first one held at its start.
    start_program();
    EXPECT_EQ(wt::LiveWindowCount(), windows_before);
    EXPECT_EQ(wt::LiveDrawingObjectCount(), objects_before);
    EXPECT_LT(peak_heap - heap_before, kHeapGrowthLimit);
    std::printf(
        "random input: %d actions, %d runs, heap %zu KB at the start, peak +%zu KB, "
        "end %+lld KB\n",
        user.actions(), runs, heap_before >> 10, (peak_heap - heap_before) >> 10,
        (static_cast<long long>(wt::HeapInUse()) - static_cast<long long>(heap_before)) / 1024);
}

}  // namespace
}  // namespace frontend::testing
