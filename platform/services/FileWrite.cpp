/*
 * Opens and replaces files while refusing links and anything else that is not a regular file.
 * replaceFile checks the size and the target, fills a temporary file beside it through openRegular
 * and writeAll, then renames it into place, so a reader finds the old content or the new but no
 * mixture. Failures come back as false or -1 with the reason in `why`.
 */
#include "platform/services/FileWrite.h"

#include "platform/content/FileRead.h"
#include "platform/services/DiskWrite.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::disk {

namespace {

std::string systemReason(int err) {
    // With O_NOFOLLOW, a link as the last part of the path gives ELOOP on Linux and EMLINK on
    // FreeBSD.
    if (err == ELOOP || err == EMLINK) return "is a link; refused";
    if (err == ENXIO || err == EISDIR || err == ENODEV) return "is not a regular file; refused";
    return std::strerror(err);
}

std::atomic<unsigned> counter{0};

} // namespace

int openRegular(const std::filesystem::path& file, int flags, std::string& why) {
    // O_NONBLOCK: opening a FIFO for writing with no reader fails at once (ENXIO) instead of
    // waiting, and one with a reader is refused by the check below before anything is written.
    int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        why = systemReason(errno);
        return -1;
    }
    struct stat st {};
    // Checks the open descriptor, not the name, so the file judged is the one written even if the
    // name changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "is not a regular file; refused";
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    // Back to blocking writes: a regular file never waits anyway, and short writes stay rare.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::size_t limit,
                 std::string& why, bool durable) {
    if (bytes.size() > limit) {
        why = "would be " + sizeText(bytes.size()) + ", more than the game reads back (" + sizeText(limit) +
              "); not written";
        return false;
    }
    struct stat st {};
    // lstat sees a link itself, where stat would report its target. A missing file (ENOENT) is
    // fine: the rename creates it.
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            why = "is a link; refused";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            why = "is not a regular file; refused";
            return false;
        }
    } else if (errno != ENOENT) {
        why = std::strerror(errno);
        return false;
    }
    std::filesystem::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = openRegular(tmp, O_WRONLY | O_CREAT | O_EXCL, why);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok) why = std::strerror(errno);
    // Data is flushed before the rename; otherwise a power cut could leave the new name on
    // incomplete content.
    if (ok && durable && ::fsync(fd) != 0) ok = false, why = std::strerror(errno);
    // Close runs even after a failure, but its error counts only when nothing failed earlier,
    // which keeps the first reason.
    if (::close(fd) != 0 && ok) ok = false, why = std::strerror(errno);
    if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) ok = false, why = systemReason(errno);
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (durable) {
        // A bare name such as "save.json" has an empty parent, which open would reject.
        std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
        int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    return true;
}

bool isTemporaryOf(std::string_view name, std::string_view file) {
    std::string prefix = std::string(file) + ".tmp-";
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
}

} // namespace lx::disk
