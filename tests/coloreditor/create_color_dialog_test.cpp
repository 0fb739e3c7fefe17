// The Create Color File dialog driven from the main window: what it shows at start, adding
// colours up to the limit, Clear, Save with what it changes and its failures, Cancel, Close, and
// its drawing.
#include "coloreditor/create_color_dialog.h"
#include "coloreditor/color_buttons.h"
#include "coloreditor/color_file_writer.h"
#include "depth_fixture.h"
#include "dialog_fixture.h"
#include "dialogs/dialog_frames.h"
#include "hostile_scenarios.h"

namespace coloreditor {
namespace {

namespace fs = std::filesystem;
namespace wt = win::testing;
using frontend::front;
using namespace win;

// The example of the help: Red, LtYellow and Blue over White.
constexpr const char* kExampleFile =
    "RED 50 100 0 50\r\nRED 100 0 50 100\r\nGREEN 0 100 0 50\r\nGREEN 100 0 50 100\r\n"
    "BLUE 0 0 0 50\r\nBLUE 0 50 50 100\r\nBLACK 100 100 100";

// Looks the name up in kButtonNames and returns kFirstColorButton plus its index, so a name at
// index 2 gives kFirstColorButton + 2. An unknown name gives 0.
int button_of(std::string_view name) {
    for (size_t i = 0; i < kButtonNames.size(); ++i)
        if (kButtonNames[i] == name) return kFirstColorButton + int(i);
    return 0;
}

// Each test queues its steps with script() before open(). The steps run while the dialog is up, so
// results are stored in locals and checked only after open() returns.
class CreateColorTest : public frontend::testing::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Points the colour file directory at the scratch folder, so later checks can tell whether
        // a save moved it elsewhere.
        front().preferences.directories[frontend::kColorFile] = dir.string();
    }
    // Sends the main window's Create Color command. The checks after each call read values the
    // scripted steps set while the dialog was showing.
    void open() { command(frontend::kCmdCreateColor); }

    static HWND list(HWND dialog) { return GetDlgItem(dialog, kForegroundList); }
    // Reads the foreground list box in order into 32-byte buffers. An empty list gives an empty
    // vector.
    static std::vector<std::string> entries(HWND dialog) {
        std::vector<std::string> names;
        const int count = int(SendMessage(list(dialog), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[32] = {};
            SendMessage(list(dialog), LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    }
    // Presses each named colour button once, in the given order, so the entries are added in that
    // order unless the list is already full.
    static void add(HWND dialog, std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) press(dialog, button_of(name));
    }
    // CB_SELECTSTRING with a start of -1 searches the whole combo box for an item beginning with
    // `name`. When nothing matches, the current selection is left as it was, so "Mauve" can be
    // chosen only after it has been added.
    static void choose_background(HWND dialog, const char* name) {
        SendDlgItemMessage(dialog, kBackgroundCombo, CB_SELECTSTRING, WPARAM(-1),
                           reinterpret_cast<LPARAM>(name));
    }
    // Answers the save chooser with `path` (and Yes when it asks to overwrite).
    static void answer_chooser(const fs::path& path) {
        wt::TypeText(path.string());
        // Enter accepts the typed name, and also answers an overwrite question if one appears.
        wt::KeyPress(VK_RETURN);
    }
    // Reads the whole file in binary, so the \r\n line ends are compared exactly as they were
    // written.
    static std::string file_text(const fs::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    // Compares captions, so it is false while a message box or the save chooser is in front of the
    // dialog.
    bool dialog_open() const { return caption(GetActiveWindow()) == "Create Color File"; }
};

TEST_F(CreateColorTest, StartsEmptyWithBlackCentredOverTheMainWindowWithCancelFocused) {
    std::vector<std::string> backgrounds, list_at_start;
    std::string selected;
    int focus = 0;
    RECT dialog_rect{}, main_rect{};
    WNDPROC combo_proc = nullptr;
    // One step records the dialog's starting state, then adds an entry before closing, so the
    // second opening below can show that the list is not kept.
    script({[&] {
        HWND dialog = GetActiveWindow();
        list_at_start = entries(dialog);
        HWND combo = GetDlgItem(dialog, kBackgroundCombo);
        // Collects every background name in combo box order, to check the count and the first and
        // last names.
        for (int i = 0; i < int(SendMessage(combo, CB_GETCOUNT, 0, 0)); ++i) {
            char text[32] = {};
            SendMessage(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            backgrounds.push_back(text);
        }
        char text[32] = {};
        // The selected index from CB_GETCURSEL picks the text, which shows which background is
        // chosen at start.
        SendMessage(combo, CB_GETLBTEXT, WPARAM(SendMessage(combo, CB_GETCURSEL, 0, 0)),
                    reinterpret_cast<LPARAM>(text));
        selected = text;
        focus = GetDlgCtrlID(GetFocus());
        GetWindowRect(dialog, &dialog_rect);
        GetWindowRect(main, &main_rect);
        // The combo box's window procedure is read so the test can check that it has been replaced
        // by SUBCLASSCB.
        combo_proc = GetWindowProc(combo);
        add(dialog, {"Red"});  // the next opening starts empty again
        // Closes by the system command rather than Cancel.
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }});
    open();
    EXPECT_TRUE(list_at_start.empty());
    EXPECT_EQ(backgrounds.size(), 16u);
    EXPECT_EQ(backgrounds.front(), "Black");
    EXPECT_EQ(backgrounds.back(), "LtGrey");
    EXPECT_EQ(selected, "Black");
    EXPECT_EQ(focus, kCancelItem);
    EXPECT_EQ(combo_proc, &SUBCLASSCB);
    const int width = dialog_rect.right - dialog_rect.left;
    const int height = dialog_rect.bottom - dialog_rect.top;
    const int main_width = main_rect.right - main_rect.left;
    const int main_height = main_rect.bottom - main_rect.top;
    // Centring uses halves truncated separately. With a main window from 100 to 740 (width 640)
    // and a dialog 300 wide, the left edge is 100 + 320 - 150 = 270.
    EXPECT_EQ(dialog_rect.left, main_rect.left + main_width / 2 - width / 2);
    EXPECT_EQ(dialog_rect.top, main_rect.top + main_height / 2 - height / 2);

    // The second opening reads only the list, which must be empty again even though Red was added
    // before the first close.
    script({[&] {
        list_at_start = entries(GetActiveWindow());
        SendMessage(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }});
    open();
    EXPECT_TRUE(list_at_start.empty());
}

TEST_F(CreateColorTest, ClicksAddInOrderUpToFiftyAndClearRemovesTheSelectionOrAll) {
    std::vector<std::string> added, after_double_click, after_clear_one, after_clear_all;
    size_t at_limit = 0;
    int beeps_past_limit = 0;
    script({[&] {
        HWND dialog = GetActiveWindow();
        add(dialog, {"LtRed", "Black", "White", "LtGrey"});
        added = entries(dialog);
        // The rectangle is in the dialog's client coordinates, but only its width and height are
        // used, so x and y are the middle of the button in the button's own coordinates.
        const RECT r = dialogs::item_rect_in_client(dialog, button_of("Cyan"));
        const int x = (r.right - r.left) / 2, y = (r.bottom - r.top) / 2;
        wt::DoubleClick(GetDlgItem(dialog, button_of("Cyan")), x, y);  // both clicks count
        // Four entries plus the two clicks of the double click give six, with Cyan at indices 4
        // and 5.
        after_double_click = entries(dialog);

        // Selecting index 1 (Black) makes Clear remove only that entry, leaving five.
        SendMessage(list(dialog), LB_SETCURSEL, 1, 0);
        press(dialog, kClearItem);
        after_clear_one = entries(dialog);
        // Throws away any beeps so far, so the count taken after the loop covers only the clicks
        // past the limit.
        wt::TakeBeepCount();
        for (int i = 0; i < 50; ++i) press(dialog, button_of("Blue"));  // 45 fit beside 5
        // Five entries plus 45 of the 50 Blue clicks reach the limit of 50. The last five clicks
        // are the ones expected to beep.
        at_limit = entries(dialog).size();
        beeps_past_limit = wt::TakeBeepCount();
        // With no selection, Clear is expected to empty the whole list.
        SendMessage(list(dialog), LB_SETCURSEL, WPARAM(-1), 0);
        press(dialog, kClearItem);
        after_clear_all = entries(dialog);
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }});
    open();
    EXPECT_EQ(added, (std::vector<std::string>{"LtRed", "Black", "White", "LtGrey"}));
    EXPECT_EQ(after_double_click.size(), 6u);
    EXPECT_EQ(after_double_click.back(), "Cyan");
    EXPECT_EQ(after_double_click[4], "Cyan");
    EXPECT_EQ(after_clear_one,
              (std::vector<std::string>{"LtRed", "White", "LtGrey", "Cyan", "Cyan"}));
    EXPECT_EQ(at_limit, size_t(kMaxForegroundColors));
    EXPECT_EQ(beeps_past_limit, 5);  // each click past 50 beeps and adds nothing
    EXPECT_TRUE(after_clear_all.empty());
}

TEST_F(CreateColorTest, SaveWritesTheFileAndSwitchesTheMainWindowToCustomColor) {
    // A separate subfolder lets the test check that the colour file directory follows the folder
    // where the file was saved.
    const fs::path colors = dir / "colors";
    fs::create_directory(colors);
    std::string chooser_caption;
    // The first step works the dialog and presses Save. The second answers the save chooser that
    // Save opens.
    script({[&] {
                HWND dialog = GetActiveWindow();
                add(dialog, {"Red", "LtYellow", "Blue"});
                choose_background(dialog, "White");
                press(dialog, kSaveItem);
            },
            [&] {
                chooser_caption = caption(GetActiveWindow());
                answer_chooser(colors / "sunset");  // the default extension is added
            }});
    open();
    // The chooser adds the .klr extension to the typed name "sunset".
    const fs::path saved = colors / "sunset.klr";
    EXPECT_EQ(chooser_caption, "Save Color File");
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    // The exact text, including \r\n between lines and no line end after the last one, must match
    // the example.
    EXPECT_EQ(file_text(saved), kExampleFile);
    frontend::FrontState& s = front();
    EXPECT_EQ(s.settings.output_style, engine::kCustomColor);
    EXPECT_EQ(s.current_icon, s.style_icons[2]);
    EXPECT_EQ(s.files[frontend::kColorFile].path, saved.string());
    EXPECT_EQ(s.files[frontend::kColorFile].title, "sunset.klr");
    EXPECT_EQ(s.preferences.directories[frontend::kColorFile], colors.string());
    EXPECT_EQ(SendMessage(control(frontend::kCustomColorButton), BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(control(frontend::kColorButton)));
    // The background line's colour number is stored as the random background colour even on Save.
    EXPECT_EQ(s.settings.random_background_color, 7);  // White, from the background line
    EXPECT_EQ(s.settings.random_background_flag, 0);   // only Cancel sets the flag
    // Save closes the dialog and returns activation to the main window.
    EXPECT_EQ(GetActiveWindow(), main);

    // The file makes a Custom Color stereogram straight away: White behind, Red at the top.
    const fs::path source = dir / "depth.tga", destination = dir / "out.tga";
    // A 64 x 16 depth Targa is written as the source for a generation that uses the freshly saved
    // colour file.
    frontend::testing::write_depth_targa(source, 64, 16);
    s.files[frontend::kSourceFile] = {source.string(), "depth.tga", 1};
    s.files[frontend::kDestinationFile] = {destination.string(), "out.tga", 1};
    s.settings.destination_is_targa = 1;
    // Generating must succeed silently with the new file, shown by the empty message log.
    command(frontend::kCmdGenerate);
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    const std::string out = file_text(destination);
    // The output needs at least the 18-byte header plus a 256-entry colour map of 3 bytes each.
    ASSERT_GT(out.size(), 18u + 256 * 3);
    // In a Targa file, byte 0 holds the image ID length, and the colour map follows the header and
    // the ID.
    const size_t map = 18 + size_t(uint8_t(out[0]));             // after the image ID
    EXPECT_EQ(out.substr(map, 3), std::string("\xFF\xFF\xFF"));  // entry 0: blue, green, red
    // Entry 255 is the last map entry, 255 * 3 bytes into the map. Its blue and green bytes are 0
    // and its red byte is 0x80.
    EXPECT_EQ(out.substr(map + 255 * 3, 3), std::string("\x00\x00\x80", 3));
}

TEST_F(CreateColorTest, FailedSavesKeepTheDialogOpenAndTheMainWindowAsItWas) {
    const fs::path written = dir / "bands.klr";
    std::vector<bool> open_after;
    std::string log_empty, log_bad_entry, log_no_folder, log_full, log_bad_background;
    // Each call records whether the dialog is still the active window after a failure. Three calls
    // give the three values checked at the end.
    auto still_open = [&] { open_after.push_back(dialog_open()); };
    // Each step answers the window the previous step left in front: first the empty-list message,
    // then the chooser, then the dialog again.
    script({[&] { press(GetActiveWindow(), kSaveItem); },  // nothing in the list
            [&] { wt::KeyPress(VK_RETURN); },              // the message
            [&] {
                still_open();
                log_empty = wt::TakeMessageBoxLog();
                HWND dialog = GetActiveWindow();
                add(dialog, {"Green"});
                press(dialog, kSaveItem);
            },
            [&] { wt::KeyPress(VK_ESCAPE); },  // the chooser, cancelled
            [&] {
                still_open();
                HWND dialog = GetActiveWindow();
                // The writer on its own, with what the dialog holds.
                int16_t colour = -1;
                // Adds a name directly to the list, bypassing the buttons, so the writer meets an
                // entry it cannot turn into a colour. It must return 0 and create no file.
                SendMessage(list(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Purple"));
                EXPECT_EQ(write_color_file(dialog, written.c_str(), &colour), 0);
                log_bad_entry = wt::TakeMessageBoxLog();
                EXPECT_FALSE(fs::exists(written));
                // Removes the bad entry (index 1, after Green) so the remaining failures come from
                // the path or the background.
                SendMessage(list(dialog), LB_DELETESTRING, 1, 0);
                // A path inside a folder that does not exist makes opening the file fail.
                EXPECT_EQ(write_color_file(dialog, (dir / "none" / "a.klr").c_str(), &colour), 0);
                log_no_folder = wt::TakeMessageBoxLog();
                // On Linux, writes to /dev/full fail with "no space left on device", so the write
                // itself fails after the open succeeds.
                EXPECT_EQ(write_color_file(dialog, "/dev/full", &colour), 0);
                log_full = wt::TakeMessageBoxLog();
                HWND combo = GetDlgItem(dialog, kBackgroundCombo);
                // A background name added here names no colour, so the writer must refuse it.
                SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Mauve"));
                choose_background(dialog, "Mauve");
                // An earlier file at the same path lets the check below show that a refused save
                // leaves it untouched.
                std::ofstream(written, std::ios::binary) << "RED 1 2 3 4";  // a file saved before
                EXPECT_EQ(write_color_file(dialog, written.c_str(), &colour), 0);
                log_bad_background = wt::TakeMessageBoxLog();
                still_open();
                SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            }});
    open();
    EXPECT_EQ(open_after, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(log_empty, std::string("\n") + kEmptyListMessage);
    EXPECT_EQ(log_bad_entry, std::string("\n") + kBadEntryMessage);
    EXPECT_EQ(log_no_folder, std::string("\n") + kOpenFailedMessage);
    EXPECT_EQ(log_full, std::string("\n") + kWriteFailedMessage);
    EXPECT_EQ(log_bad_background, std::string("\n") + kBadBackgroundMessage);
    EXPECT_EQ(file_text(written), "RED 1 2 3 4");          // a failed save keeps the file as it was
    // Scans the folder for any leftover file whose name starts with ".bands".
    for (const auto& entry : fs::directory_iterator(dir))  // and leaves no temporary file
        EXPECT_FALSE(entry.path().filename().string().starts_with(".bands")) << entry.path();
    const frontend::FrontState& s = front();
    // None of the failed saves may change the output style, the colour file, the directory
    // preference or the random background colour.
    EXPECT_EQ(s.settings.output_style, engine::kBlackWhite);
    EXPECT_TRUE(s.files[frontend::kColorFile].path.empty());
    EXPECT_EQ(s.preferences.directories[frontend::kColorFile], dir.string());
    EXPECT_EQ(s.settings.random_background_color, 0);
}

// Saves that fail part-way keep the file saved before (or leave none), and nothing else behind.
// Each save runs in a child of the test, so that a file size limit can be set for it alone.
TEST_F(CreateColorTest, HostileSavesLoseNoFile) {
    using hostile::file;
    // The bytes of a small file saved earlier, which the scenarios expect to survive failed saves.
    const hostile::Bytes before = {'R', 'E', 'D', ' ', '1', ' ', '2', ' ', '3', ' ', '4'};
    constexpr uint64_t kLimit = 40;  // the message fits, the band lines do not
    const std::string failed = std::string("\n") + kWriteFailedMessage,
                      refused = std::string("\n") + kOpenFailedMessage;
    const std::vector<hostile::Scenario> table = {
        {"a file saved before, through a link",
         {file("real.klr", before), hostile::link("a.klr", "real.klr")},
         {"a.klr"},
         0,
         "",
         {},
         {"real.klr"}},
        {"a file size limit over a file saved before",
         {file("a.klr", before)},
         {"a.klr"},
         1,
         failed,
         {},
         {},
         kLimit},
        {"a file size limit over none", {}, {"a.klr"}, 1, failed, {}, {}, kLimit},
        {"a full device", {}, {"/dev/full"}, 1, failed},
        {"a read-only folder with the file in it",
         {file("a.klr", before)},
         {"a.klr"},
         1,
         refused,
         {},
         {},
         0,
         true},
        {"a read-only folder without it", {}, {"a.klr"}, 1, refused, {}, {}, 0, true},
    };
    script({[&] {
        HWND dialog = GetActiveWindow();
        add(dialog, {"Green", "Red"});
        // The child program runs the writer on its first argument and prints the message log so
        // the scenario can compare it. It exits 0 when the writer returned 1, and 1 otherwise.
        const hostile::Program save = [dialog](const std::vector<std::string>& args) {
            int16_t colour = -1;
            const int saved = write_color_file(dialog, args[0].c_str(), &colour);
            std::fputs(wt::TakeMessageBoxLog().c_str(), stdout);
            return saved == 1 ? 0 : 1;
        };
        // Runs every scenario in the table with this program before the dialog is closed.
        hostile::run_table(save, table);
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }});
    open();
}

TEST_F(CreateColorTest, CancelKeepsTheBackgroundForRandomColorAndCloseChangesNothing) {
    // One case sets the background selection and the way of closing, then gives the expected
    // random background colour, flag, and whether a message appears.
    struct Case {
        const char* background;  // nullptr: nothing selected
        bool cancel;             // else the system Close command
        int16_t color, flag;
        bool message;
    };
    // Blue sets colour 12 and flag 1. With no selection, the colour stays 3 and the flag is still
    // set.
    const Case cases[] = {
        {"Blue", true, 12, 1, false},
        {nullptr, true, 3, 1, false},    // the colour stays, the flag is set
        {"Mauve", true, 3, 0, true},     // names no colour: a message, flag 0
        {"LtGrey", false, 3, 5, false},  // Close reads nothing
    };
    for (const Case& c : cases) {
        // Starting values of 3 and 5 show which of the two settings each case writes.
        front().settings.random_background_color = 3;
        front().settings.random_background_flag = 5;
        HWND dialog = nullptr;
        script({[&] {
                    dialog = GetActiveWindow();
                    HWND combo = GetDlgItem(dialog, kBackgroundCombo);
                    // Each opening is a new dialog, so the unknown name is added again every time.
                    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Mauve"));
                    if (c.background)
                        choose_background(dialog, c.background);
                    else
                        SendMessage(combo, CB_SETCURSEL, WPARAM(-1), 0);
                    if (c.cancel)
                        press(dialog, kCancelItem);
                    else
                        wt::KeyPress(VK_F4, false, false, true);
                },
                [] { wt::KeyPress(VK_RETURN); }});  // the message, if any
        open();
        EXPECT_EQ(front().settings.random_background_color, c.color) << c.background;
        EXPECT_EQ(front().settings.random_background_flag, c.flag) << c.background;
        EXPECT_EQ(wt::TakeMessageBoxLog(),
                  c.message ? std::string("\n") + kBadBackgroundMessage : std::string());
        EXPECT_EQ(GetActiveWindow(), main);
        // The dialog window must be destroyed, not just hidden, after either way of closing.
        EXPECT_FALSE(IsWindow(dialog));
    }
}

TEST_F(CreateColorTest, DrawsTheButtonsFramesAndBorder) {
    RECT button{}, frame{}, listbox{};
    COLORREF middle = 0, raised_left_edge = 0, raised_right_edge = 0, pressed_left_edge = 0,
             pressed_right_edge = 0, frame_corner = 0, list_shadow = 0, combo_back = 0;
    script({[&] {
        HWND dialog = GetActiveWindow();
        HWND red = GetDlgItem(dialog, button_of("LtRed"));
        GetClientRect(red, &button);
        // All pixels are read on the button's middle row, so only the horizontal position of the
        // swatch decides their colour.
        const int y = button.bottom / 2;
        middle = wt::PixelAt(red, button.right / 2, y);
        raised_left_edge = wt::PixelAt(red, 6, y);  // the swatch's outline
        raised_right_edge = wt::PixelAt(red, button.right - 6, y);
        // The pixels are read while the mouse is held down, then released. Pressed, black and face
        // swap at the two edges because the swatch shifts.
        wt::MouseDown(red, 3, 3);
        pressed_left_edge = wt::PixelAt(red, 6, y);
        pressed_right_edge = wt::PixelAt(red, button.right - 6, y);
        wt::MouseUp(red, 3, 3);
        frame = dialogs::item_rect_in_client(dialog, kForegroundFrame);
        // The frame's bottom-left pixel is drawn in the grey shadow colour.
        frame_corner = wt::PixelAt(dialog, frame.left, frame.bottom - 1);
        listbox = dialogs::item_rect_in_client(dialog, kForegroundList);
        // Two pixels left of the list box falls on its grey sunken border.
        list_shadow = wt::PixelAt(dialog, listbox.left - 2, listbox.top + 5);
        HWND combo = GetDlgItem(dialog, kBackgroundCombo);
        RECT c;
        GetClientRect(combo, &c);
        // Near the right edge of the combo box, four pixels in, shows the edit field's background.
        combo_back = wt::PixelAt(combo, c.right - 4, 4);  // the edit field's background
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }});
    open();
    const COLORREF face = RGB(192, 192, 192), black = RGB(0, 0, 0);
    // LtRed's swatch colour and the pixel drawn in the middle are both pure red.
    EXPECT_EQ(middle, swatch_color(button_of("LtRed")));
    EXPECT_EQ(middle, RGB(255, 0, 0));
    EXPECT_EQ(raised_left_edge, black);
    EXPECT_EQ(raised_right_edge, face);
    EXPECT_EQ(pressed_left_edge, face);  // pressed, the swatch moves right and down
    EXPECT_EQ(pressed_right_edge, black);
    EXPECT_EQ(frame_corner, RGB(128, 128, 128));
    EXPECT_EQ(list_shadow, RGB(128, 128, 128));
    EXPECT_EQ(combo_back, face);
}

}  // namespace
}  // namespace coloreditor
