// For the programs' run tests: a program's run function with its standard output and standard
// error caught in strings, and temporary names of their own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace cli {

// A path in the test temporary folder, unique to this process (ctest runs tests side by side).
inline std::string temp_path(const std::string& program, const std::string& name) {
    return ::testing::TempDir() + program + "_" + std::to_string(::getpid()) + "_" + name;
}

struct CaughtRun {
    int status;
    std::string out, err;
};

// `run(out, err)` returns the exit status.
template <class Run>
CaughtRun run_caught(Run run) {
    char *out_text = nullptr, *err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    const int status = run(out, err);
    std::fclose(out);
    std::fclose(err);
    CaughtRun result{status, std::string(out_text, out_size), std::string(err_text, err_size)};
    std::free(out_text);
    std::free(err_text);
    return result;
}

}  // namespace cli
