// The Preferences dialog: what it shows at start, Save with its directory checks, Cancel, the
// close command, the viewer chooser and its drawing.
#include "frontend/preferences_dialog.h"
#include "dialog_fixture.h"
#include "dialogs/dialog_frames.h"
#include "frontend/settings_file.h"

namespace frontend::testing {

using namespace win;

namespace {

namespace fs = std::filesystem;

class PreferencesTest : public DialogTest {
protected:
    // Writes a settings file with a foreign section and every key of ours.
    void write_settings(const std::string& source) {
        // A comment line and a foreign section come before ours, so Save's keeping of the rest of
        // the file can be checked. The viewer value has mixed case.
        std::ofstream(settings) << "; kept as it is\n[Other]\nName=Value\n[files]\nviewer=My "
                                   "Viewer\n[directories]\nsource="
                                << source << "\ndestination=" << dir.string()
                                << "\nbackground=" << dir.string() << "\ncolor=" << dir.string()
                                << "\n";
    }
    std::string directory(FileKind kind) const { return front().preferences.directories[kind]; }
};

}  // namespace

TEST_F(PreferencesTest, WithoutASettingsFileShowsTheDefaultsAndGivesCancelTheFocus) {
    // The dialog shows "pbrush.exe" rather than this value. What it shows comes from the settings
    // file and its defaults, not from memory.
    front().preferences.viewer = "changed in memory";
    std::vector<std::string> shown;
    int focus = 0;
    RECT place{};
    bool open_after_enter = false;
    script({[&] {
                HWND dialog = GetActiveWindow();
                shown.push_back(caption(dialog));
                // Collects the text of each item in id order, skipping the directories frame,
                // whose caption is not a value.
                for (int id = kPrefViewer; id <= kPrefColorField; ++id)
                    if (id != kPrefDirectoriesFrame) shown.push_back(item_text(dialog, id));
                focus = GetDlgCtrlID(GetFocus());
                GetWindowRect(dialog, &place);
                wt::Click(GetDlgItem(dialog, kPrefSourceField), 2, 2);
                wt::KeyPress(VK_RETURN);  // no default button: Enter in a field does nothing
            },
            [&] {
                // The second step checks the dialog survived the Enter, then closes it with
                // Escape.
                open_after_enter = caption(GetActiveWindow()) == "Preferences";
                wt::KeyPress(VK_ESCAPE);
            }});
    command(kCmdPreferences);
    const std::string d = dir.string();
    EXPECT_EQ(shown, (std::vector<std::string>{"Preferences", "pbrush.exe", d, d, d, d}));
    EXPECT_EQ(focus, kPrefCancel);
    EXPECT_TRUE(open_after_enter);
    // The expected place centres the dialog on a 1024 by 768 screen.
    EXPECT_EQ(place.left, (1024 - (place.right - place.left)) / 2);  // centred on the screen
    EXPECT_EQ(place.top, (768 - (place.bottom - place.top)) / 2);
    EXPECT_FALSE(fs::exists(settings));  // reading never writes
    // After the dialog closes, focus is back on Exit.
    EXPECT_EQ(focused(), kExitButton);
}

TEST_F(PreferencesTest, SaveWritesTheEditedFieldAndKeepsTheRestOfTheFile) {
    write_settings(dir.string());
    const fs::path images = dir / "My Images";
    fs::create_directory(images);
    // Memory holds a different source directory, so the value shown can only come from the file.
    front().preferences.directories[kSourceFile] = "/somewhere/a/chooser/went";
    std::string shown_source;
    script({[&] {
        HWND dialog = GetActiveWindow();
        shown_source = item_text(dialog, kPrefSourceField);  // the file's value, not memory's
        // Save is pressed while the edit is still in the field, so Save must take the field's text
        // itself.
        retype(dialog, kPrefSourceField, images.string());   // Save without leaving the field
        press(dialog, kPrefSave);
    }});
    command(kCmdPreferences);
    EXPECT_EQ(shown_source, dir.string());
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    EXPECT_EQ(directory(kSourceFile), images.string());
    const std::string text = settings_text();
    // The comment line and the foreign section stay at the very start of the file, unchanged.
    EXPECT_EQ(text.find("; kept as it is\n[Other]\nName=Value\n"), 0u) << text;
    EXPECT_NE(text.find("viewer=My Viewer"), std::string::npos) << text;  // letter case kept
    EXPECT_NE(text.find("source=" + images.string()), std::string::npos) << text;

    // What Save wrote is what the next start reads.
    front().preferences.directories.fill("");
    read_preferences();
    EXPECT_EQ(directory(kSourceFile), images.string());
    EXPECT_EQ(front().preferences.viewer, "My Viewer");
}

// Each case edits one directory field with a value Save cannot use, dismisses the message with
// Enter, and closes the dialog. Offsets 1 and 2 from the source field are the destination and
// background fields, as the messages show.
TEST_F(PreferencesTest, SaveRefusesADirectoryThatCannotBeMadeCurrent) {
    const fs::path plain_file = dir / "plain.txt";
    std::ofstream(plain_file) << "x";
    struct Case {
        int field;
        std::string value;
        std::string message;
    };
    const Case cases[] = {
        {kPrefSourceField, "", "INVALID SOURCE DIRECTORY\n"},
        {kPrefSourceField + 1, "/no/such/folder", "INVALID DESTINATION DIRECTORY\n/no/such/folder"},
        {kPrefSourceField + 2, plain_file.string(),
         "INVALID BACKGROUND DIRECTORY\n" + plain_file.string()},
        {kPrefColorField, "no such folder", "INVALID COLORFILE DIRECTORY\nno such folder"},
    };
    const std::string working_directory = CurrentDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        bool still_open = false;
        std::string kept;
        script({[&] {
                    HWND dialog = GetActiveWindow();
                    retype(dialog, c.field, c.value);
                    press(dialog, kPrefSave);
                },
                [] { wt::KeyPress(VK_RETURN); },  // the message box
                [&] {
                    HWND dialog = GetActiveWindow();
                    still_open = caption(dialog) == "Preferences";
                    kept = item_text(dialog, c.field);
                    // Closing with the system command rather than Save keeps the bad value out of
                    // the file.
                    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                }});
        command(kCmdPreferences);
        EXPECT_EQ(wt::TakeMessageBoxLog(), c.message);
        EXPECT_TRUE(still_open);
        EXPECT_EQ(kept, c.value);  // the user's entry stays in the field
        EXPECT_FALSE(fs::exists(settings));
        // The check must leave the process's current directory as it found it.
        EXPECT_EQ(CurrentDirectory(), working_directory);
    }
}

TEST_F(PreferencesTest, CancelUndoesEditsAndTheCloseCommandKeepsThem) {
    write_settings(dir.string());
    const std::string before = settings_text();
    // Escape throws the edit away: the source directory keeps the file's value.
    script({[] {
        retype(GetActiveWindow(), kPrefSourceField, "/edited/by/cancel");
        wt::KeyPress(VK_ESCAPE);
    }});
    command(kCmdPreferences);
    EXPECT_EQ(directory(kSourceFile), dir.string());

    // The close command keeps the edit in memory but writes nothing, whether it comes as the
    // system command or as Alt+F4.
    for (bool alt_f4 : {false, true}) {
        script({[&] {
            HWND dialog = GetActiveWindow();
            retype(dialog, kPrefSourceField, "/edited/then/closed");
            if (alt_f4)
                wt::KeyPress(VK_F4, false, false, true);
            else
                SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        }});
        command(kCmdPreferences);
        EXPECT_EQ(directory(kSourceFile), "/edited/then/closed");
        EXPECT_EQ(settings_text(), before);
        EXPECT_EQ(focused(), kExitButton);
    }
}

TEST_F(PreferencesTest, TheViewerChooserSetsTheViewerThatSaveWrites) {
    // The name holds a space, so the chooser must take it whole.
    const fs::path viewer = dir / "show image";
    std::ofstream(viewer) << "#!/bin/sh\n";
    std::string chooser_caption, shown;
    script({[&] { press(GetActiveWindow(), kPrefViewerButton); },
            [&] {
                chooser_caption = caption(GetActiveWindow());
                wt::TypeText(viewer.string());
                wt::KeyPress(VK_RETURN);
            },
            [&] {
                HWND dialog = GetActiveWindow();
                shown = item_text(dialog, kPrefViewer);
                EXPECT_FALSE(fs::exists(settings));  // nothing written before Save
                press(dialog, kPrefSave);
            }});
    command(kCmdPreferences);
    EXPECT_EQ(chooser_caption, "Select Viewer");
    EXPECT_EQ(shown, viewer.string());
    EXPECT_EQ(front().preferences.viewer, viewer.string());
    // The viewer is written as the first key of the files section.
    EXPECT_NE(settings_text().find("[files]\nviewer=" + viewer.string()), std::string::npos);
}

TEST_F(PreferencesTest, DrawsTheCaptionFrameAndTheSunkenBorders) {
    RECT frame{}, field{}, viewer{};
    COLORREF frame_corner = 0, frame_light = 0, caption_gap = 0, field_shadow = 0, field_light = 0,
             viewer_shadow = 0;
    script({[&] {
        HWND dialog = GetActiveWindow();
        frame = dialogs::item_rect_in_client(dialog, kPrefDirectoriesFrame);
        field = dialogs::item_rect_in_client(dialog, kPrefSourceField + 1);
        viewer = dialogs::item_rect_in_client(dialog, kPrefViewer);
        // The frame's bottom-left pixel is in its shadow line, and the pixel just right of the
        // frame is in its light line.
        frame_corner = wt::PixelAt(dialog, frame.left, frame.bottom - 1);
        frame_light = wt::PixelAt(dialog, frame.right + 1, frame.top + 5);
        // Just past the caption's indent, the top line is broken by the caption's background.
        caption_gap = wt::PixelAt(dialog, frame.left + dialogs::kCaptionIndent + 1, frame.top);
        // The field borders lie outside the fields: shadow two pixels left of the destination
        // field and above the viewer, light just below the field.
        field_shadow = wt::PixelAt(dialog, field.left - 2, field.top);
        field_light = wt::PixelAt(dialog, field.left + 5, field.bottom);
        viewer_shadow = wt::PixelAt(dialog, viewer.left + 5, viewer.top - 2);
    }});
    command(kCmdPreferences);
    const COLORREF shadow = RGB(128, 128, 128), light = RGB(255, 255, 255);
    EXPECT_EQ(frame_corner, shadow);
    EXPECT_EQ(frame_light, light);
    EXPECT_NE(caption_gap, shadow);  // the caption's background breaks the top line
    EXPECT_EQ(field_shadow, shadow);
    EXPECT_EQ(field_light, light);
    EXPECT_EQ(viewer_shadow, shadow);
}

}  // namespace frontend::testing
