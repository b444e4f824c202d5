#pragma once
// Writing the files the game keeps (settings, save, analytics, pictures, the lock). Whatever stands
// at a file's name may have been put there by someone else: a link is never followed, a FIFO or a
// device is never waited on, and anything but a regular file is refused rather than written into.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lx::disk {

/// Opens `file` with `flags` (O_WRONLY or O_RDWR, with O_CREAT, O_APPEND, O_TRUNC as wanted) and
/// mode 0644, adding O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC. Returns the descriptor, or -1 with
/// `why` set ("is a link; refused", "is not a regular file; refused", the system's reason).
int openRegular(const std::filesystem::path& file, int flags, std::string& why);

/// Replaces `file` with `bytes` whole: a new temporary file beside it (created exclusively, so
/// nothing planted under a temporary name is reused), flushed and renamed over the old one.
/// Refused when something other than a regular file stands at `file` (a link is not replaced
/// either) and when `bytes` exceed `limit`, the most the game reads back. `durable` also flushes
/// the folder, so the rename survives a power cut. False with `why` set on any failure; the old
/// file is then left as it was.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::size_t limit,
                 std::string& why, bool durable = false);

/// Whether `name` is a temporary file replaceFile leaves behind when the game is killed mid-write
/// ("save.json.tmp-123-4" for "save.json").
bool isTemporaryOf(std::string_view name, std::string_view file);

} // namespace lx::disk
