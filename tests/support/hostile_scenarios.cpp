/*
 * Carries out the scenarios declared in the header. run_table makes a fresh base folder for each
 * test. For each scenario, check_scenario lays out the entries, records the names the folder
 * should hold afterwards, and runs the program in a forked child through run_child. The child's
 * output goes to a file beside the scenario folder, not in it, so it adds no name there. Write
 * permission comes back before the folder is inspected, so the base folder can be removed.
 */
#include "hostile_scenarios.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace hostile {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty.
Bytes read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void lay_out(const fs::path& folder, const Entry& entry) {
    const fs::path path = folder / entry.name;
    // A link is made whether or not its target exists, so a scenario can lay out a dangling link.
    if (!entry.link_to.empty()) {
        fs::create_symlink(entry.link_to, path);
        return;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.bytes.data()),
               std::streamsize(entry.bytes.size()));
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `program` in a child whose current folder is `folder`, printing into `printed`.
Outcome run_child(const Program& program, const Scenario& scenario, const fs::path& folder,
                  const fs::path& printed) {
    // Flushing before fork keeps text that is still buffered from being written twice, once by
    // each process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A failure to set up the output file or the folder exits with 126, apart from the 127
        // that executable returns when execv fails.
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0)
            _exit(126);
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are the same. Because SIGXFSZ is ignored, a write past the limit
        // fails with EFBIG instead of killing the child.
        const rlimit limit{scenario.file_size_limit, scenario.file_size_limit};
        if (scenario.file_size_limit != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        const int status = program(scenario.args);
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit keeps the child from running the parent's exit handlers and test framework
        // teardown.
        _exit(status);
    }
    int status = 0;
    Outcome outcome;
    // A child that ended by a signal, or could not be forked or waited for, leaves the outcome's
    // status at -1.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the program did not run to its end"
                      << (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                              : "");
        return outcome;
    }
    outcome.status = WEXITSTATUS(status);
    const Bytes text = read_bytes(printed);
    outcome.printed.assign(text.begin(), text.end());
    return outcome;
}

void check_scenario(const Program& program, const Scenario& scenario, const fs::path& base,
                    int index) {
    SCOPED_TRACE(scenario.what);
    const fs::path folder = base / ("case" + std::to_string(index));
    fs::create_directories(folder);
    for (const Entry& entry : scenario.entries) lay_out(folder, entry);
    // The names are read after the layout, so any extra name after the run, such as a leftover
    // temporary file, fails the comparison.
    std::vector<std::string> expected = names_in(folder);
    expected.insert(expected.end(), scenario.made.begin(), scenario.made.end());
    std::sort(expected.begin(), expected.end());
    if (scenario.read_only_folder)
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);

    const Outcome outcome =
        run_child(program, scenario, folder, base / ("printed" + std::to_string(index)));
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(outcome.status, scenario.status) << outcome.printed;
    EXPECT_NE(outcome.printed.find(scenario.printed), std::string::npos) << outcome.printed;
    EXPECT_EQ(names_in(folder), expected);
    for (const Entry& entry : scenario.entries) {
        // Entries the scenario lets the run replace are not compared.
        if (std::find(scenario.changed.begin(), scenario.changed.end(), entry.name) !=
            scenario.changed.end())
            continue;
        const fs::path path = folder / entry.name;
        // A link is checked by its target, not by what it points to.
        if (!entry.link_to.empty())
            EXPECT_EQ(fs::read_symlink(path), entry.link_to) << entry.name;
        else
            EXPECT_TRUE(read_bytes(path) == entry.bytes) << entry.name << " changed";
    }
}

}  // namespace

Program executable(std::string path, std::string argv0) {
    return
        [path = std::move(path), argv0 = std::move(argv0)](const std::vector<std::string>& args) {
            // execv takes non-const pointers. argv0 becomes argv[0] and the list ends in nullptr.
            std::vector<char*> argv{const_cast<char*>(argv0.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            return 127;
        };
}

void run_table(const Program& program, std::span<const Scenario> table) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test names keep concurrent runs from sharing a folder.
    const fs::path base =
        fs::path(::testing::TempDir()) / ("hostile_" + std::to_string(getpid()) + "_" +
                                          test->test_suite_name() + "_" + test->name());
    fs::remove_all(base);
    const bool root = geteuid() == 0;  // root writes into any folder
    int index = 0;
    for (const Scenario& scenario : table) {
        // Root can write into any folder, so read-only cases would not test anything. The index
        // only counts scenarios that run.
        if (scenario.read_only_folder && root) continue;
        check_scenario(program, scenario, base, index++);
    }
    fs::remove_all(base);
}

Bytes cut_short(Bytes bytes, std::size_t keep_less) {
    // If keep_less is larger than the size, the result is empty. With 10 bytes and keep_less 3,
    // the first 7 bytes are kept.
    bytes.erase(bytes.end() - std::ptrdiff_t(std::min(keep_less, bytes.size())), bytes.end());
    return bytes;
}

}  // namespace hostile
