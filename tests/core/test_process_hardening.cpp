/*
 * Calls hardenProcess and then asks the operating system what state the process is in, with one
 * test for Windows and another for other platforms. The first reads the error mode and the access
 * list of the process, the second the dumpable flag and the core size limits. The changes hit the
 * test process itself and are not undone afterwards.
 */
#include "core/process_hardening.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>

#include <aclapi.h>
#else
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

class TestProcessHardening : public QObject {
    Q_OBJECT
private slots:
#ifdef Q_OS_WIN
    // No error-report dump, and the user's other programs may not read the memory either.
    void noDumpAndNoMemoryAccess() {
        QVERIFY(sepal::hardenProcess());
        QVERIFY(GetErrorMode() & SEM_NOGPFAULTERRORBOX);

        PACL acl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        QCOMPARE(GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, &acl, nullptr, &descriptor),
                 DWORD(ERROR_SUCCESS));
        QVERIFY(acl != nullptr);
        // With a single entry, the mask read below is all that the list grants.
        QCOMPARE(acl->AceCount, WORD(1));
        void *ace = nullptr;
        QVERIFY(GetAce(acl, 0, &ace));
        const ACCESS_MASK granted = static_cast<ACCESS_ALLOWED_ACE *>(ace)->Mask;
        // acl and ace point into this one block, so it is freed once, after the mask is copied
        // out.
        LocalFree(descriptor);
        // Duplicating handles, starting threads or rewriting the access list would lead to the
        // memory indirectly, so those rights must be absent too.
        const ACCESS_MASK reaching = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION |
                                     PROCESS_DUP_HANDLE | PROCESS_CREATE_THREAD | WRITE_DAC;
        QCOMPARE(granted & reaching, ACCESS_MASK(0));
        QVERIFY(granted & PROCESS_TERMINATE);
    }
#else
    void noCoreDumpIsWritten() {
        // Start from what a shell with core dumps switched on would give.
        QCOMPARE(prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &limit), 0);
        // A soft limit of 0 would let the later check pass without hardenProcess doing anything.
        // Raising it up to the hard limit needs no privilege; a hard limit of 0 is left alone.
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
#endif
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "test_process_hardening.moc"
