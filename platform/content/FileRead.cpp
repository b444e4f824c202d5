/*
 * Reads files into memory under a byte limit and takes a picture's dimensions from its leading
 * bytes. Both public readers go through readBounded, which checks the path, opens it, checks the
 * opened file again and then reads in a loop. The outcome travels in the returned status, which
 * problem turns into message text, and the data stays empty unless the status is Ok.
 */
#include "platform/content/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx {

namespace {

// A count equal to limit means the whole file is wanted; a smaller count asks for a prefix.
FileRead readBounded(const std::filesystem::path& file, std::size_t count, std::size_t limit) {
    FileRead r;
    // A look before opening: opening some devices has effects of its own.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        r.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        return r;
    }
    // O_NONBLOCK: should the file be swapped for a FIFO in between, the open does not wait for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The status is still its initial Failed here, as it is after a read error below.
    if (::fstat(fd, &st) != 0) return r;
    // The path may lead to something else since the first check, so the opened descriptor decides.
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        return r;
    }
    // This holds for prefix reads too: a file over the limit is refused even when few bytes are
    // wanted.
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    // The file may grow while it is read: read one byte past the limit to notice.
    const std::size_t want = count < limit ? count : limit + 1;
    // The spare byte lets end of file show without growing the buffer: for 100 bytes under a limit
    // of 1000, want is 1001, the buffer 101, and the second read returns 0.
    r.data.resize(std::min<std::size_t>(want, static_cast<std::size_t>(st.st_size) + 1));
    std::size_t got = 0;
    for (;;) {
        if (got == r.data.size()) {
            if (got >= want) break;
            r.data.resize(std::min(want, got + 65536));
        }
        ssize_t n = ::read(fd, r.data.data() + got, r.data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.data.clear();
            return r;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    r.data.resize(got);
    if (count >= limit && got > limit) {
        r.data.clear();
        r.status = ReadStatus::TooLarge;
        return r;
    }
    r.status = ReadStatus::Ok;
    return r;
}

} // namespace

// Only exact multiples are shortened, so 65536 gives "64 KiB" but 1536 gives "1536 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string FileRead::problem(std::size_t limit) const {
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::Missing:
        return "file not found";
    case ReadStatus::NotRegular:
        return "is not a regular file (a folder, FIFO or device); refused";
    case ReadStatus::TooLarge:
        return "file is larger than the limit of " + sizeText(limit);
    case ReadStatus::Failed:
        break;
    }
    return "file cannot be read";
}

FileRead readFileLimited(const std::filesystem::path& file, std::size_t limit) {
    return readBounded(file, limit, limit);
}

FileRead readFileStart(const std::filesystem::path& file, std::size_t count, std::size_t limit) {
    return readBounded(file, std::min(count, limit), limit);
}

bool pngSize(std::string_view b, long& width, long& height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height
    // (4).
    if (b.size() < 24) return false;
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(b[static_cast<std::size_t>(i)]) != sig[i]) return false;
    // The first chunk is the 13-byte header: width and height, big-endian.
    auto be32 = [&](std::size_t at) {
        unsigned long v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 8) | static_cast<unsigned char>(b[at + k]);
        return v;
    };
    if (be32(8) != 13 || b.substr(12, 4) != "IHDR") return false;
    // Both outputs are written only on success, exactly as stored, so a zero or huge size passes
    // through.
    width = static_cast<long>(be32(16));
    height = static_cast<long>(be32(20));
    return true;
}

} // namespace lx
