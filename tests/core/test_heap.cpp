// Zeroed pages of a buffer still in use go back to the system: only the pages wholly inside the
// range, never one that the buffer shares with what lies before or after it. A held heap keeps what
// is freed even while freed memory is meant to go back at once.
#include "core/heap.h"

#include <QScopeGuard>
#include <QTest>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace sepal;

class TestHeap : public QObject {
    Q_OBJECT
private slots:
    void releasedPagesAreTheWholeOnesInside_data() {
        QTest::addColumn<qsizetype>("begin");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<QList<int>>("released");
        const qsizetype page = sysconf(_SC_PAGESIZE);
        QTest::newRow("on page bounds") << page << 4 * page << QList<int>{1, 2, 3};
        QTest::newRow("inside pages") << page + 100 << 4 * page + 50 << QList<int>{2, 3};
        QTest::newRow("a byte more each side") << page - 1 << 3 * page + 1 << QList<int>{1, 2};
        QTest::newRow("less than a page") << page + 1 << 2 * page << QList<int>{};
        QTest::newRow("within one page") << page + 10 << page + 20 << QList<int>{};
    }

    void releasedPagesAreTheWholeOnesInside() {
        QFETCH(qsizetype, begin);
        QFETCH(qsizetype, end);
        QFETCH(QList<int>, released);
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        constexpr int pages = 6;
        void *mapped =
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        const auto unmap = qScopeGuard([mapped, page] { munmap(mapped, pages * page); });
        auto *block = static_cast<char *>(mapped);
        std::fill(block, block + pages * page, '\0');

        releaseZeroedPages(block + begin, block + end);

        std::vector<unsigned char> resident(pages);
        QCOMPARE(mincore(mapped, pages * page, resident.data()), 0);
        QList<int> gone;
        for (int i = 0; i < pages; ++i) {
            if (!(resident[std::size_t(i)] & 1))
                gone.append(i);
        }
        QCOMPARE(gone, released);
    }

    void aHeldHeapKeepsWhatIsFreed_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("held") << true;
        QTest::newRow("not held") << false;
    }

    void aHeldHeapKeepsWhatIsFreed() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator has no limits to set");
#endif
        QFETCH(bool, held);
        keepFreeHeap(false);
        std::optional<HeapKept> kept;
        if (held)
            kept.emplace();
        constexpr std::size_t size = 8 << 20;
        // What an earlier row kept would serve the block without the heap growing.
        malloc_trim(0);
        const std::size_t before = mallinfo2().arena;
        void *block = std::malloc(size);
        QVERIFY(block);
        static_cast<volatile char *>(block)[0] = 1;
        QVERIFY(mallinfo2().arena >= before + size);
        std::free(block);
        QCOMPARE(mallinfo2().arena >= before + size, held);
    }
};

QTEST_GUILESS_MAIN(TestHeap)
#include "test_heap.moc"
