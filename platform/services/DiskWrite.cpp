/*
 * Repeats a replaceable write call until the whole buffer is out, so a short write is continued
 * instead of being taken for success.
 */
#include "platform/services/DiskWrite.h"

#include <cerrno>
#include <unistd.h>

namespace lx::disk {

namespace {
WriteFunction current = ::write;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    size_t off = 0;
    while (off < size) {
        ssize_t n = current(fd, p + off, size - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for callers that print it.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

void setWriteFunction(WriteFunction f) {
    current = f ? f : ::write;
}

} // namespace lx::disk
