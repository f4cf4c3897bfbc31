#include "memory_scan.h"

#include "core/wipe.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sepal::test {

namespace {

// The test keeps each secret only masked, so that a copy found in memory is one the code under
// test left behind, never the test's own.
constexpr char mask = char(0xA5);

bool matchesAt(const char *memory, const QByteArray &masked) {
    for (qsizetype i = 0; i < masked.size(); ++i) {
        if (char(memory[i] ^ mask) != masked[i])
            return false;
    }
    return true;
}

struct Region {
    quintptr start;
    quintptr end;
};

// The scan allocates nothing on the heap: a fresh allocation would reuse, and so overwrite, the
// very freed blocks the scan looks at.
constexpr std::size_t maxRegions = 16384;
Region regions[maxRegions];

// AddressSanitizer's shadow of all memory: terabytes of address space, and never a copy of text.
bool isSanitizerShadow(quintptr start, quintptr end) {
#if defined(__SANITIZE_ADDRESS__) && defined(__x86_64__)
    constexpr quintptr shadowStart = 0x00007fff8000;
    constexpr quintptr shadowEnd = 0x10007fff8000;
    return start >= shadowStart && end <= shadowEnd;
#else
    Q_UNUSED(start);
    Q_UNUSED(end);
    return false;
#endif
}

// Private writable memory that is not a file (the heap, thread stacks, anonymous mappings),
// without [skipStart, skipEnd). `text` is scratch space for /proc/self/maps.
std::size_t findRegions(char *text, std::size_t capacity, quintptr skipStart, quintptr skipEnd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY);
    if (maps < 0)
        return 0;
    std::size_t length = 0;
    ssize_t got = 0;
    while (length + 1 < capacity && (got = ::read(maps, text + length, capacity - 1 - length)) > 0)
        length += std::size_t(got);
    ::close(maps);
    text[length] = '\n';
    std::size_t count = 0;
    const auto add = [&count](quintptr start, quintptr end) {
        if (start < end && count < maxRegions)
            regions[count++] = {start, end};
    };
    for (char *line = text; line < text + length;) {
        char *next =
            static_cast<char *>(std::memchr(line, '\n', std::size_t(text + length + 1 - line)));
        *next = '\0';
        // "start-end perms offset device inode [path]"
        char *cursor = nullptr;
        const quintptr start = std::strtoull(line, &cursor, 16);
        const quintptr end = std::strtoull(cursor + 1, &cursor, 16);
        const char *perms = cursor + 1;
        const char *path = perms;
        for (int field = 0; field < 4 && path; ++field) {
            path = std::strchr(path, ' ');
            if (path)
                while (*path == ' ')
                    ++path;
        }
        const bool anonymous = !path || *path == '\0' || std::strcmp(path, "[heap]") == 0 ||
                               std::strcmp(path, "[stack]") == 0;
        if (perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p' && anonymous &&
            !isSanitizerShadow(start, end)) {
            add(start, std::min(end, skipStart));
            add(std::max(start, skipEnd), end);
        }
        line = next + 1;
    }
    return count;
}

} // namespace

Secret makeSecret() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    Secret secret;
    for (int i = 0; i < 24; ++i) {
        const char c = char(alphabet[randombytes_uniform(sizeof alphabet - 1)] ^ mask);
        secret.maskedUtf8.append(c);
        secret.maskedUtf16.append(c).append(mask);
    }
    return secret;
}

Secret makeTotpSecret() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    Secret secret;
    unsigned char bytes[20];
    randombytes_buf(bytes, sizeof bytes);
    // Five bytes give eight digits of five bits each.
    for (std::size_t group = 0; group < sizeof bytes; group += 5) {
        quint64 bits = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            bits = (bits << 8) | bytes[group + i];
            secret.maskedBytes.append(char(bytes[group + i] ^ mask));
        }
        for (int shift = 35; shift >= 0; shift -= 5) {
            const char c = char(alphabet[(bits >> shift) & 31] ^ mask);
            secret.maskedUtf8.append(c);
            secret.maskedUtf16.append(c).append(mask);
        }
        sodium_memzero(&bits, sizeof bits);
    }
    sodium_memzero(bytes, sizeof bytes);
    return secret;
}

QString reveal(const Secret &secret) {
    QByteArray plain = secret.maskedUtf8;
    for (char &c : plain)
        c = char(c ^ mask);
    QString text = QString::fromLatin1(plain);
    wipe(plain);
    return text;
}

// Memory is read through
// /proc/self/mem, which reports a range unmapped meanwhile as an error instead of faulting, into
// a mapping of the scan's own that is left out of the scan.
int copiesInMemory(const QList<QByteArray> &needles) {
    const int mem = ::open("/proc/self/mem", O_RDONLY);
    if (mem < 0)
        return -1;
    qsizetype longest = 0;
    for (const auto &needle : needles)
        longest = std::max(longest, needle.size());
    constexpr std::size_t chunk = 1 << 20;
    const std::size_t bufferSize = chunk + std::size_t(longest);
    void *mapping =
        ::mmap(nullptr, bufferSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        ::close(mem);
        return -1;
    }
    auto *buffer = static_cast<char *>(mapping);
    const std::size_t count =
        findRegions(buffer, bufferSize, quintptr(buffer), quintptr(buffer) + bufferSize);
    int found = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const Region region = regions[r];
        for (quintptr at = region.start; at < region.end; at += chunk) {
            const std::size_t want = std::min<std::size_t>(region.end - at, bufferSize);
            const ssize_t got = ::pread(mem, buffer, want, off_t(at));
            if (got < longest)
                continue;
            for (const auto &needle : needles) {
                const char first = char(needle[0] ^ mask);
                // Matches starting in the overlap belong to the next chunk.
                const char *stop =
                    std::min<const char *>(buffer + got - needle.size() + 1, buffer + chunk);
                const char *p = buffer;
                while (p < stop && (p = static_cast<const char *>(
                                        std::memchr(p, first, std::size_t(stop - p))))) {
                    if (matchesAt(p, needle))
                        ++found;
                    ++p;
                }
            }
        }
    }
    ::munmap(mapping, bufferSize);
    ::close(mem);
    return found;
}

} // namespace sepal::test
