#include "core/process_hardening.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>

class TestProcessHardening : public QObject {
    Q_OBJECT
private slots:
    void noCoreDumpIsWritten() {
        // Start from what a shell with core dumps switched on would give.
        QCOMPARE(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &limit), 0);
        if (limit.rlim_cur == 0 && limit.rlim_max != 0) {
            limit.rlim_cur = limit.rlim_max;
            QCOMPARE(setrlimit(RLIMIT_CORE, &limit), 0);
        }

        QVERIFY(sepal::hardenProcess());

        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        QCOMPARE(getrlimit(RLIMIT_CORE, &limit), 0);
        QCOMPARE(limit.rlim_cur, rlim_t(0));
        // Nor can a later step of the program raise it again.
        QCOMPARE(limit.rlim_max, rlim_t(0));
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "test_process_hardening.moc"
