// After a lock, neither the master password nor an entry's password may stay anywhere in the
// process's writable memory, in UTF-8 or UTF-16: not in live objects and not in freed blocks.
#include "core/wipe.h"
#include "vault_fixture.h"

#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using namespace sepal;
using namespace sepal::test;

namespace {

// The test keeps each secret only masked, so that a copy found in memory is one the code under
// test left behind, never the test's own.
constexpr char mask = char(0xA5);

struct Secret {
    QByteArray maskedUtf8;
    QByteArray maskedUtf16;
};

// A fresh random text of 24 letters and digits.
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

// The secret in the clear, as a user would type it; the only plain copy is the one returned.
QString reveal(const Secret &secret) {
    QByteArray plain = secret.maskedUtf8;
    for (char &c : plain)
        c = char(c ^ mask);
    QString text = QString::fromLatin1(plain);
    wipe(plain);
    return text;
}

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

// How many copies of the masked needles the process holds. Memory is read through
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

// Lets deferred deletions and finished worker tasks go, as the event loop would after a lock.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestMemoryHygiene : public QObject {
    Q_OBJECT
private slots:
    void noPasswordOutlivesALock() {
        const Secret master = makeSecret();
        const Secret first = makeSecret();
        const Secret second = makeSecret();
        const QList<QByteArray> needles{master.maskedUtf8, master.maskedUtf16, first.maskedUtf8,
                                        first.maskedUtf16, second.maskedUtf8,  second.maskedUtf16};

        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        awaitTask(controller.upsert(
            Entry::create(QStringLiteral("Mail"), QStringLiteral("alice"), reveal(first),
                          QStringLiteral("https://m.example"), {}, fixture.clock().now())));
        {
            const Entry changed = controller.entries().first().edit({.password = reveal(second)},
                                                                    fixture.clock().now());
            awaitTask(controller.upsert(changed));
        }
        controller.lock();
        QVERIFY(awaitTask(controller.unlock(reveal(master))));
        QCOMPARE(controller.entries().size(), 1);
        QCOMPARE(controller.entries().first().history.size(), 1);
        settle();
        // The scan sees what is there: an open vault holds its passwords as text.
        QVERIFY(copiesInMemory({second.maskedUtf16}) > 0);
        QVERIFY(copiesInMemory({first.maskedUtf16}) > 0);

        controller.lock();
        settle();
        QCOMPARE(copiesInMemory(needles), 0);

        // Opened again by a fresh controller, as after a restart.
        auto restarted = fixture.makeController();
        awaitTask(restarted->init());
        QVERIFY(awaitTask(restarted->unlock(reveal(master))));
        restarted->lock();
        settle();
        QCOMPARE(copiesInMemory(needles), 0);
    }

    // A lock while a save is being sealed on a worker: once the save is done, its copy of the
    // entries is gone too.
    void noPasswordOutlivesASaveThatALockOvertook() {
        const Secret master = makeSecret();
        const Secret secret = makeSecret();
        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        auto save = controller.upsert(Entry::create(QStringLiteral("Mail"), QStringLiteral("alice"),
                                                    reveal(secret), {}, {}, fixture.clock().now()));
        controller.lock();
        awaitTask(std::move(save));
        settle();
        QCOMPARE(copiesInMemory({master.maskedUtf8, master.maskedUtf16, secret.maskedUtf8,
                                 secret.maskedUtf16}),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestMemoryHygiene)
#include "test_memory_hygiene.moc"
