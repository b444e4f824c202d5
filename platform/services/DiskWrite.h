#pragma once
// Writes to files the game keeps (save store, analytics), through one seam so tests can make
// the disk fill up at any byte.
#include <cstddef>
#include <sys/types.h>

namespace lx::disk {

/// The write(2) the game's files go through.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

/// Writes every byte, retrying after interruptions; false (errno set) when the disk took fewer.
bool writeAll(int fd, const void* data, size_t size);
/// Replaces the write function (tests inject a full disk); nullptr restores the real one.
void setWriteFunction(WriteFunction f);

} // namespace lx::disk
