// Hostile scenarios for the programs that write files: each lays out files in a folder of its
// own, runs the program there (in a child process, with an optional file size limit and the
// limit's signal ignored, as a user's `ulimit -f` would set it), and then checks that every file
// laid out is unchanged byte for byte (unless the case says it may change), that the folder
// holds exactly the names expected (no temporary file left over), and the exit status and the
// printed text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace hostile {

using Bytes = std::vector<uint8_t>;

// A file laid out before the run, or a symbolic link to `link_to` when that is set.
struct Entry {
    std::string name;
    Bytes bytes;
    std::string link_to;
};
inline Entry file(std::string name, Bytes bytes) {
    return Entry{std::move(name), std::move(bytes), {}};
}
inline Entry link(std::string name, std::string to) {
    return Entry{std::move(name), {}, std::move(to)};
}

struct Scenario {
    std::string what;
    std::vector<Entry> entries;
    std::vector<std::string> args;  // relative names are in the scenario's folder
    int status = 1;
    std::string printed;  // found in what the run printed (standard output and error)
    std::vector<std::string> made = {};     // names that the run adds to the folder
    std::vector<std::string> changed = {};  // entries that the run may replace
    uint64_t file_size_limit = 0;           // bytes, for what is printed too; 0 for none
    bool read_only_folder = false;          // left out when running as root
};

struct Outcome {
    int status = -1;
    std::string printed;
};

// Runs the program under test on `args` in the current folder of a child process; returns its
// exit status. Output goes to the child's standard output and error.
using Program = std::function<int(const std::vector<std::string>& args)>;

// A program file run with `argv0` as its first word.
Program executable(std::string path, std::string argv0);

// Runs every scenario of `table` through `program`, each with its own folder.
void run_table(const Program& program, std::span<const Scenario> table);

// `bytes` without its last `keep_less` bytes: a file that ends early.
Bytes cut_short(Bytes bytes, std::size_t keep_less);

}  // namespace hostile
