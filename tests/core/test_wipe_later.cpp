// Jobs let go later on pool threads: one after another in the order given, so that a job queued
// after wipes (the heap's trim) finds what they freed, and no two wipes of shared texts overlap.
#include "core/wipe_later.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace sepal;

class TestWipeLater : public QObject {
    Q_OBJECT
private slots:
    void jobsRunOneAfterAnotherInTheOrderGiven_data() {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("releases");
        QTest::newRow("wipes") << 200 << false;
        QTest::newRow("wipes between releases") << 200 << true;
    }
    void jobsRunOneAfterAnotherInTheOrderGiven() {
        QFETCH(int, jobs);
        QFETCH(bool, releases);
        std::vector<int> order;
        std::atomic<int> running = 0;
        std::atomic<bool> overlapped = false;
        for (int job = 0; job < jobs; ++job) {
            const auto record = [&, job] {
                if (running.fetch_add(1) > 0)
                    overlapped = true;
                order.push_back(job);
                running.fetch_sub(1);
            };
            if (releases && job % 2)
                releaseLater(std::shared_ptr<int>(new int(job), [record](int *value) {
                    record();
                    delete value;
                }));
            else
                wipeLater(record);
        }
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!overlapped);
        QCOMPARE(order.size(), size_t(jobs));
        for (int job = 0; job < jobs; ++job)
            QCOMPARE(order[size_t(job)], job);
    }

    void aJobQueuedWhileOthersRunStillRuns() {
        std::atomic<int> done = 0;
        wipeLater([&] {
            wipeLater([&] { ++done; });
            ++done;
        });
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(done.load(), 2);
    }
};

QTEST_GUILESS_MAIN(TestWipeLater)
#include "test_wipe_later.moc"
