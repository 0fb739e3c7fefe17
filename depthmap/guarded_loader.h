// Reading a model file in a child process, so that a reader that spins, aborts or runs out of
// memory on a hostile file cannot take the program down: the child reads the file with the
// model library under limits on processor time and address space, and sends the triangles back
// through a pipe; the parent gives up after a wall-time limit and kills it. Whatever happens,
// the child is reaped before the call returns.
#pragma once

#include <cstdint>
#include <string>

#include "depthmap/mesh.h"

namespace depthmap {

struct ReaderLimits {
    int cpu_seconds = 5;
    int wall_milliseconds = 8000;
    // Address space the child may take beyond what it shares with the parent when it starts.
    uint64_t memory_bytes = uint64_t(1) << 30;
    // Runs in the child before it reads, when set: a fuzzer turns off its crash reports there,
    // since the child's failures are answers, not faults of the program.
    void (*prepare_child)() = nullptr;
};

// Reads the model file at `path` as load_model_file() does, in a child process held to
// `limits`. False with `error` set ("the model cannot be read: ...") when the file cannot be
// read, or the reader fails, is killed or runs past its limits.
bool load_model_guarded(const std::string& path, const ReaderLimits& limits, Mesh& mesh,
                        std::string& error);

// True when the child's address space can be limited: a build with the address sanitizer
// reserves terabytes of address space at start, so no limit on it can hold.
bool memory_limit_applies();

}  // namespace depthmap
