#pragma once
// Reading files the player or a designer can replace: only regular files, only up to a size limit,
// and never waiting on a FIFO or a device that was put in a file's place.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lx {

enum class ReadStatus { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::string data;
    bool ok() const { return status == ReadStatus::Ok; }
    /// What went wrong, for a message ("is not a regular file", ...); empty when ok.
    std::string problem(std::size_t limit) const;
};

/// The whole file when it is a regular file of at most `limit` bytes. Symbolic links are followed;
/// what they lead to must be a regular file too.
FileRead readFileLimited(const std::filesystem::path& file, std::size_t limit);
/// The first `count` bytes (fewer when the file is shorter), with the same checks.
FileRead readFileStart(const std::filesystem::path& file, std::size_t count, std::size_t limit);

/// Width and height from a PNG's signature and header chunk; false when it is not a PNG header.
bool pngSize(std::string_view bytes, long& width, long& height);

/// "1 MiB", "64 KiB", "12 bytes".
std::string sizeText(std::size_t bytes);

} // namespace lx
