// The Program Manager service's commands: reading them, and the desktop menu files they make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "kernel/program_start.h"
#include "saved_environment.h"
#include "shell/progman_groups.h"

namespace {

namespace fs = std::filesystem;
using win::detail::ProgmanCommand;

// A missing file reads as an empty string, so the find checks fail instead of throwing.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only regular files are listed, by path relative to `root`. Folders left empty after a delete do
// not count when the sets are compared.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// desktop-file-validate when it is installed; true otherwise.
bool ValidDesktopFile(const fs::path& path) {
    // Skipped rather than failed where the validator is not installed.
    if (win::detail::FindProgram("desktop-file-validate").empty()) return true;
    // The validator's messages go to stderr, so they appear in the test log.
    const std::string command = "desktop-file-validate '" + path.string() + "' 1>&2";
    return std::system(command.c_str()) == 0;
}

TEST(ProgmanParseTest, ReadsCommandStrings) {
    struct Case {
        const char* text;
        std::vector<ProgmanCommand> commands;
    };
    // Command names come back lowercased. Blanks around unquoted arguments are trimmed, and
    // parentheses inside them are kept. A comma inside quotes stays in its argument, and a doubled
    // quote inside quotes gives one quote. An empty field between commas stays as "". Several
    // bracketed commands may follow each other with or without blanks, and "[reload]" has no
    // arguments.
    const Case cases[] = {
        {"[creategroup(TERVIX)]", {{"creategroup", {"TERVIX"}}}},
        {"[CreateGroup( My Group , /path/g.grp )]", {{"creategroup", {"My Group", "/path/g.grp"}}}},
        {"[additem(/opt/a b (x)/tervix,\"TERVIX, 2.10\",/opt/t.ico,0)]",
         {{"additem", {"/opt/a b (x)/tervix", "TERVIX, 2.10", "/opt/t.ico", "0"}}}},
        {"[additem(/opt/t,\"T\",,0)]", {{"additem", {"/opt/t", "T", "", "0"}}}},
        {"[creategroup(\"Say \"\"hi\"\"\")]", {{"creategroup", {"Say \"hi\""}}}},
        {"[additem(\"\",\"\"\"\",\"a\",0)]", {{"additem", {"", "\"", "a", "0"}}}},
        {"[showgroup(A,2)] [exitprogman(1)]", {{"showgroup", {"A", "2"}}, {"exitprogman", {"1"}}}},
        {"[reload]", {{"reload", {}}}},
    };
    for (const Case& c : cases) {
        std::vector<ProgmanCommand> commands;
        ASSERT_TRUE(win::detail::ParseProgmanCommands(c.text, &commands)) << c.text;
        ASSERT_EQ(commands.size(), c.commands.size()) << c.text;
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].name, c.commands[i].name) << c.text;
            EXPECT_EQ(commands[i].arguments, c.commands[i].arguments) << c.text;
        }
    }
    // The failures are empty text, a missing or unclosed bracket, a missing name, text after the
    // last bracket, and an unclosed quote.
    for (const char* bad : {"", "creategroup(X)", "[creategroup(X)", "[(X)]", "[a(b)]junk",
                            "[additem(\"unclosed)]"}) {
        std::vector<ProgmanCommand> commands;
        EXPECT_FALSE(win::detail::ParseProgmanCommands(bad, &commands)) << bad;
        // On failure nothing is handed back, not even commands parsed before the fault, such as
        // "[a(b)]" in "[a(b)]junk".
        EXPECT_TRUE(commands.empty()) << bad;
    }
}

class ProgmanGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tervix-progman-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        // The session carries the menu places and the active group from one Run call to the next.
        // Later tests rely on this when a group chosen in one call is used in another.
        session_.places = win::detail::DefaultMenuPlaces();
        // The blank in "my apps" shows how Exec quotes paths.
        install_ = root_ / "my apps";
        fs::create_directories(install_);
        // Three kinds of file: an executable program, a document, and an icon.
        std::ofstream(install_ / "tervix") << "#!/bin/sh\n";
        fs::permissions(install_ / "tervix", fs::perms::owner_all);
        std::ofstream(install_ / "readme.txt") << "text";
        std::ofstream(install_ / "tervix.ico") << "icon";
    }
    void TearDown() override { fs::remove_all(root_); }

    bool Run(const std::string& text) {
        return win::detail::ExecuteProgmanCommands(text, &session_);
    }
    // An item for a file of the installation folder, without icon.
    std::string AddItem(const std::string& file, const std::string& title) const {
        return "[additem(" + (install_ / file).string() + ",\"" + title + "\",,0)]";
    }
    fs::path Applications() const { return root_ / "data/applications"; }

    fs::path root_, install_;
    win::detail::ProgmanSession session_;
    SavedEnvironment environment_{"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
};

// Items whose files are not there (the installation folder could not be made): a document
// still opens through the desktop, a program is still run.
TEST_F(ProgmanGroupTest, MissingDocumentsOpenThroughTheDesktop) {
    const std::string dir = root_.string() + "/not-made";
    // Neither path exists. A document name still gets "xdg-open" in front, while a program path is
    // used as it stands.
    EXPECT_EQ(win::detail::DesktopExecValue(dir + "/help/index.html"),
              "xdg-open " + dir + "/help/index.html");
    EXPECT_EQ(win::detail::DesktopExecValue(dir + "/tervix"), dir + "/tervix");
}

TEST_F(ProgmanGroupTest, GroupBecomesAMenuFolderWithOneEntryPerItem) {
    const std::string dir = install_.string();
    // deletegroup of a group that does not exist is refused.
    ASSERT_TRUE(Run("[deletegroup(TERVIX)]") == false);  // nothing to delete: negative
    ASSERT_TRUE(Run("[creategroup(TERVIX)]"));
    ASSERT_TRUE(Run("[additem(" + dir + "/tervix,\"TERVIX\"," + dir + "/tervix.ico,0)]"));
    ASSERT_TRUE(Run("[additem(" + dir + "/readme.txt,\"Read Me\"," + dir + "/missing.ico,0)]"));
    // An empty title, and a line whose first blank falls inside "my apps".
    ASSERT_TRUE(Run("[additem(" + dir + "/tervix $HOME;%x,\"\",,0)]"));
    ASSERT_TRUE(Run("[showgroup(TERVIX,2)][exitprogman(1)]"));
    EXPECT_TRUE(session_.exit_requested);

    // Every file of a group shares this stem. Items are numbered -1, -2 and -3 in the order they
    // were added.
    const std::string stem = win::detail::GroupFileStem("TERVIX");
    const fs::path item1 = Applications() / (stem + "-1.desktop");
    const fs::path item2 = Applications() / (stem + "-2.desktop");
    const fs::path item3 = Applications() / (stem + "-3.desktop");
    const std::string entry1 = Read(item1);
    EXPECT_NE(entry1.find("Name=TERVIX\n"), std::string::npos) << entry1;
    EXPECT_NE(entry1.find("Exec=\"" + dir + "/tervix\"\n"), std::string::npos) << entry1;
    EXPECT_NE(entry1.find("Icon=" + dir + "/tervix.ico\n"), std::string::npos) << entry1;
    // Path= is the folder that holds the program.
    EXPECT_NE(entry1.find("Path=" + dir + "\n"), std::string::npos) << entry1;
    const std::string entry2 = Read(item2);  // a document opens with the desktop's program
    EXPECT_NE(entry2.find("Exec=xdg-open \"" + dir + "/readme.txt\"\n"), std::string::npos)
        << entry2;
    // An icon file that does not exist leaves out the Icon key.
    EXPECT_EQ(entry2.find("Icon="), std::string::npos) << entry2;
    const std::string entry3 = Read(item3);  // blanks split the line; the rest is one argument
    // The line splits at its first blank: program ".../my", argument "apps/tervix $HOME;%x". In
    // the quoted argument, $ is written as \\$ (a backslash escaped once more in the string
    // value), and % is doubled so it is not read as a field code.
    EXPECT_NE(entry3.find("Exec=" + root_.string() + "/my \"apps/tervix \\\\$HOME;%%x\"\n"),
              std::string::npos)
        << entry3;
    // With an empty title, the name falls back to the program's file name, "my".
    EXPECT_NE(entry3.find("Name=my\n"), std::string::npos) << entry3;

    // The menu file goes under XDG_CONFIG_HOME. It names the group, its directory file and each
    // item's file.
    const std::string menu = Read(root_ / "config/menus/applications-merged" / (stem + ".menu"));
    EXPECT_NE(menu.find("<Name>TERVIX</Name>"), std::string::npos) << menu;
    EXPECT_NE(menu.find("<Directory>" + stem + ".directory</Directory>"), std::string::npos);
    for (const fs::path& item : {item1, item2, item3}) {
        EXPECT_NE(menu.find("<Filename>" + item.filename().string() + "</Filename>"),
                  std::string::npos);
        EXPECT_TRUE(ValidDesktopFile(item)) << item;
    }
    EXPECT_TRUE(ValidDesktopFile(root_ / "data/desktop-directories" / (stem + ".directory")));
}

// A program's desktop entry beside it lends the item its comment, categories, file types and
// search words, and its file argument; nothing else of it, and nothing from other groups.
TEST_F(ProgmanGroupTest, AProgramsOwnDesktopKeysGoIntoItsEntry) {
    // Lines end in CR LF. The neighbour entry is found as the program's name plus ".desktop", and
    // only its [Desktop Entry] group is read. Its %f is added after the item's own quoted program.
    std::ofstream(install_ / "tervix.desktop")
        << "[Desktop Entry]\r\nType=Application\r\nName=Other Name\r\nExec=tervix %f\r\n"
           "Comment=Makes stereograms\r\nCategories=Graphics;2DGraphics;\r\n"
           "MimeType=application/x-tervix-colors;\r\nKeywords=stereogram;\r\n"
           "Icon=/elsewhere.png\r\nX-Strange=\x01"
           "bad\r\n"
           "[Desktop Action new]\r\nComment=not this one\r\n";
    // A document item takes nothing from a neighbour entry.
    std::ofstream(install_ / "readme.txt.desktop") << "[Desktop Entry]\nComment=never\n";
    ASSERT_TRUE(Run("[creategroup(TERVIX)]"));
    ASSERT_TRUE(Run(AddItem("tervix", "TERVIX")));
    ASSERT_TRUE(Run(AddItem("readme.txt", "Read Me")));
    const std::string stem = win::detail::GroupFileStem("TERVIX");
    const std::string program = Read(Applications() / (stem + "-1.desktop"));
    for (const std::string& line : std::vector<std::string>{
             "Name=TERVIX\n", "Comment=Makes stereograms\n", "Categories=Graphics;2DGraphics;\n",
             "MimeType=application/x-tervix-colors;\n", "Keywords=stereogram;\n",
             "Exec=\"" + install_.string() + "/tervix\" %f\n"})
        EXPECT_NE(program.find(line), std::string::npos) << line << program;
    for (const char* absent : {"Other Name", "elsewhere", "X-Strange", "not this one"})
        EXPECT_EQ(program.find(absent), std::string::npos) << absent << program;
    EXPECT_TRUE(ValidDesktopFile(Applications() / (stem + "-1.desktop"))) << program;
    const std::string document = Read(Applications() / (stem + "-2.desktop"));
    EXPECT_EQ(document.find("never"), std::string::npos) << document;
}

TEST_F(ProgmanGroupTest, DeleteGroupRemovesExactlyWhatCreateGroupMade) {
    // Unrelated entries, including one whose name starts like this program's, must outlive every
    // delete.
    fs::create_directories(Applications());
    std::ofstream(Applications() / "other.desktop") << "[Desktop Entry]\n";
    std::ofstream(Applications() / "tervix-someone-else.desktop") << "[Desktop Entry]\n";
    const std::set<std::string> before = FilesUnder(root_);

    ASSERT_TRUE(Run("[creategroup(Other Group)]" + AddItem("tervix", "U")));
    const std::set<std::string> with_other = FilesUnder(root_);
    ASSERT_TRUE(
        Run("[creategroup(Stereo Tools)]" + AddItem("tervix", "T") + AddItem("readme.txt", "R")));
    // Removing one group leaves the other group's files exactly as they were.
    ASSERT_TRUE(Run("[DeleteGroup(stereo tools)]"));  // names are compared case-blind
    EXPECT_EQ(FilesUnder(root_), with_other);
    ASSERT_TRUE(Run("[deletegroup(Other Group)]"));
    EXPECT_EQ(FilesUnder(root_), before);
    // Deleting the active group leaves no group to add to.
    EXPECT_FALSE(Run("[additem(/x,\"no group\",,0)]"));  // the active group is gone
}

TEST_F(ProgmanGroupTest, CreatingAnExistingGroupKeepsItsItems) {
    ASSERT_TRUE(Run("[creategroup(A)]" + AddItem("tervix", "T")));
    // "a" selects the existing A rather than replacing it, so the new item becomes A's second.
    ASSERT_TRUE(Run("[creategroup(B)][creategroup(a)]" + AddItem("readme.txt", "R")));
    const std::string stem = win::detail::GroupFileStem("A");
    EXPECT_TRUE(fs::exists(Applications() / (stem + "-1.desktop")));
    EXPECT_TRUE(fs::exists(Applications() / (stem + "-2.desktop")));
}

TEST_F(ProgmanGroupTest, FailedCommandsAreAcknowledgedNegatively) {
    EXPECT_FALSE(Run("[additem(/x,\"no group yet\",,0)]"));
    EXPECT_FALSE(Run("[showgroup(Nowhere,1)]"));
    // "[reload]" parses, but reload with an argument is refused.
    EXPECT_FALSE(Run("[reload(A)]"));
    EXPECT_FALSE(Run("[creategroup()]"));
    EXPECT_FALSE(Run("not a command"));
    // The commands run in order up to the failure: A is made, B is not, as the two showgroup
    // checks below confirm.
    EXPECT_FALSE(Run("[creategroup(A)][bogus][creategroup(B)]"));  // stops at the failure
    EXPECT_TRUE(Run("[showgroup(A,1)]"));
    EXPECT_FALSE(Run("[showgroup(B,1)]"));
}

}  // namespace
