#pragma once
// Shared set-up of the fuzz targets: a scratch directory in memory and a quiet engine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace lxfuzz {

/// A fresh scratch directory under $LEXIRUN_FUZZ_SCRATCH (the run script removes it: a fuzzer
/// that stops on its time limit skips exit handlers), else on tmpfs when the machine has one.
inline std::filesystem::path scratchDir(const char* tag) {
    const char* env = std::getenv("LEXIRUN_FUZZ_SCRATCH");
    std::filesystem::path base = env && *env ? std::filesystem::path(env)
                                 : std::filesystem::exists("/dev/shm")
                                     ? "/dev/shm"
                                     : std::filesystem::temp_directory_path();
    std::string tmpl = (base / (std::string("lexirun-fuzz-") + tag + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return tmpl;
}

inline void writeFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

/// A broken promise of the code under test: print it and stop, so the fuzzer keeps the input.
[[noreturn]] inline void finding(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "FINDING: %.*s\n  %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

} // namespace lxfuzz
