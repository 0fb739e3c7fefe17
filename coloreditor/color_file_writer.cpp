#include "coloreditor/color_file_writer.h"

#include <cstdio>

#include "engine/atomic_destination.h"
#include "engine/named_colors.h"

namespace coloreditor {

using namespace win;

namespace {

struct Channel {
    const char* keyword;  // upper case, with its separator
    int16_t engine::ColorComponents::*component;

    int percent(int16_t color) const {
        return engine::kNamedColors[size_t(color)].percent.*component;
    }
};
constexpr std::array<Channel, 3> kChannels{{{"RED ", &engine::ColorComponents::red},
                                            {"GREEN ", &engine::ColorComponents::green},
                                            {"BLUE ", &engine::ColorComponents::blue}}};

std::string band_line(const Channel& channel, int start, int end, int first_line, int last_line) {
    char line[64];
    std::snprintf(line, sizeof line, "%s%d %d %d %d\r\n", channel.keyword, start, end, first_line,
                  last_line);
    return line;
}

// The text of entry `index` of a list box (or of a combo box's list, with the CB_ messages).
std::string entry_text(HWND control, UINT length_message, UINT text_message, int index) {
    const LRESULT length = SendMessage(control, length_message, WPARAM(index), 0);
    if (length < 0) return {};
    std::string text(size_t(length) + 1, '\0');
    SendMessage(control, text_message, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

// The named colour of the selected background, kNoBackground when nothing is selected, or -2
// when the selected text names no colour.
constexpr int kUnknownColor = -2;
int selected_background(HWND dialog) {
    HWND combo = GetDlgItem(dialog, kBackgroundCombo);
    const LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0) return kNoBackground;
    const int color =
        engine::find_named_color(entry_text(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, int(selected)));
    return color < 0 ? kUnknownColor : color;
}

// Fills the chosen-colour table from the Foreground list; false when an entry names no colour.
bool read_foreground(HWND dialog, int* count) {
    HWND list = GetDlgItem(dialog, kForegroundList);
    *count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (*count < 0 || *count > kMaxForegroundColors) return false;
    ChosenColors& chosen = chosen_colors();
    for (int i = 0; i < *count; ++i) {
        const int color = engine::find_named_color(entry_text(list, LB_GETTEXTLEN, LB_GETTEXT, i));
        if (color < 0) return false;
        chosen[size_t(i)] = int16_t(color);
    }
    return true;
}

void show_error(HWND dialog, const char* text) { MessageBox(dialog, text, nullptr, MB_ICONSTOP); }

// Writes `text` and puts the file in place; false when any of it did not reach the disk.
bool write_and_commit(engine::AtomicDestination& file, const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    return file.file().write_all({bytes, text.size()}) && file.commit();
}

// The Background combo box's colour into `*background`, and into `*background_color` when it
// names one; false after the message when it names none.
bool take_background(HWND dialog, int16_t* background_color, int* background) {
    *background = selected_background(dialog);
    if (*background == kUnknownColor) {
        show_error(dialog, kBadBackgroundMessage);
        return false;
    }
    if (*background != kNoBackground) *background_color = int16_t(*background);
    return true;
}

}  // namespace

ChosenColors& chosen_colors() {
    static ChosenColors chosen{};
    return chosen;
}

std::string band_lines(const ChosenColors& chosen, int count) {
    std::string text;
    for (const Channel& channel : kChannels) {
        if (count < 2) {
            const int value = channel.percent(chosen[0]);
            text += band_line(channel, value, value, 0, 100);
            continue;
        }
        const int16_t bands = int16_t(count - 1);
        for (int16_t k = 0; k < bands; ++k) {
            text += band_line(channel, channel.percent(chosen[size_t(k)]),
                              channel.percent(chosen[size_t(k + 1)]), int16_t(k * 100) / bands,
                              int16_t((k + 1) * 100) / bands);
        }
    }
    return text;
}

std::string background_line(int color) {
    if (color < 0) return "BLACK 0 0 0";
    char line[32];
    const engine::ColorComponents& percent = engine::kNamedColors[size_t(color)].percent;
    std::snprintf(line, sizeof line, "BLACK %d %d %d", percent.red, percent.green, percent.blue);
    return line;
}

int write_color_file(HWND dialog, const char* path, int16_t* background_color) {
    int count = 0;
    if (!read_foreground(dialog, &count)) {
        show_error(dialog, kBadEntryMessage);
        return 0;
    }
    // A file that could not be written whole is dropped: an existing file keeps its colours.
    engine::AtomicDestination file;
    if (!file.open(path)) {
        show_error(dialog, kOpenFailedMessage);
        return 0;
    }
    std::string text = band_lines(chosen_colors(), count);
    int background = kNoBackground;
    if (!take_background(dialog, background_color, &background)) return 0;
    text += background_line(background);
    if (!write_and_commit(file, text)) {
        show_error(dialog, kWriteFailedMessage);
        return 0;
    }
    return 1;
}

int read_background(HWND dialog, int16_t* background_color) {
    int background = kNoBackground;
    return take_background(dialog, background_color, &background) ? 1 : 0;
}

}  // namespace coloreditor
