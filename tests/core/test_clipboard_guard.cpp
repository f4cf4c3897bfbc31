/*
 * Tests ClipboardGuard, which copies a secret and takes it off the clipboard again after a delay
 * or when the vault locks. Its functions are static, so its record and timer outlive a single
 * test; init and cleanup give each test a new fake host, a new toolkit clipboard and no leftover
 * record. Most tests let the host do the work and count its clearSecret calls, and the last ones
 * silence the host so that the guard falls back to MemoryClipboard. Absence of a further clear is
 * shown by waiting two more periods.
 */
#include "await_task.h"
#include "core/clipboard_guard.h"
#include "core/system_bridge.h"
#include "fake_system_host.h"
#include "vault_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using sepal::ChannelError;
using sepal::ClipboardGuard;
using sepal::MethodReply;
using sepal::PlainClipboard;
using sepal::test::awaitTask;
using sepal::test::FakeSystemHost;

namespace {

// Waits in the tests are multiples of this value, so it can be changed in one place.
constexpr auto clearDelay = 200ms;

// The toolkit's clipboard, counting writes so a test sees when nothing was touched.
class MemoryClipboard : public PlainClipboard {
public:
    std::optional<QString> text() const override { return content; }
    void setText(const QString &text) override {
        content = text;
        ++writes;
    }

    // nullopt means that the clipboard holds no text at all, which is different from empty text.
    std::optional<QString> content;
    int writes = 0;
};

} // namespace

class TestClipboardGuard : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _host = std::make_unique<FakeSystemHost>();
        _host->serveClipboard();
        _clipboard = std::make_shared<MemoryClipboard>();
        ClipboardGuard::setPlainClipboard(_clipboard);
        ClipboardGuard::setClearDelay(clearDelay);
    }

    void cleanup() {
        // Leaves the guard with no record for the next test.
        awaitTask(ClipboardGuard::clearNow());
        // The host goes only after clearNow has finished, since that call may still need its
        // answer.
        _host.reset();
    }

    void clearsAfterThePeriodWithTheHostsNumber() {
        QElapsedTimer sinceCopy;
        // Started before the copy, so the measured time covers the whole period and cannot come
        // out too short.
        sinceCopy.start();
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QCOMPARE(_host->clipboardText(), QStringLiteral("hunter2"));
        // Read right after the copy, this is the number that the later clear has to hand back to
        // the host.
        const qint64 number = _host->sequenceNumber();

        QTRY_COMPARE_WITH_TIMEOUT(_clears(), 1, 5000);
        QVERIFY(sinceCopy.elapsed() >= clearDelay.count());
        QCOMPARE(_host->argumentsOf(QStringLiteral("clearSecret")).value(0).toLongLong(), number);
        QVERIFY(_host->clipboardText().isEmpty());
        // While the host answers, the toolkit's clipboard is not written to.
        QCOMPARE(_clipboard->writes, 0);
    }

    void aSecondCopyRestartsThePeriod() {
        awaitTask(ClipboardGuard::copy(QStringLiteral("first")));
        // Half a period passes first. If the second copy did not restart the timer, the clear
        // would come about 100 ms after it and fail the check against 200 ms.
        QTest::qWait(int(clearDelay.count() / 2));
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        awaitTask(ClipboardGuard::copy(QStringLiteral("second")));
        const qint64 second = _host->sequenceNumber();

        QTRY_COMPARE_WITH_TIMEOUT(_clears(), 1, 5000);
        QVERIFY(sinceSecond.elapsed() >= clearDelay.count());
        QCOMPARE(_host->argumentsOf(QStringLiteral("clearSecret")).value(0).toLongLong(), second);
        // A timer left over from the first copy would fire within these 400 ms and raise the count
        // to 2.
        QTest::qWait(int(clearDelay.count() * 2));
        QCOMPARE(_clears(), 1);
    }

    void clearNowClearsAtOnceAndCancelsTheTimer() {
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        awaitTask(ClipboardGuard::clearNow());
        QCOMPARE(_clears(), 1);
        QVERIFY(_host->clipboardText().isEmpty());
        QTest::qWait(int(clearDelay.count() * 2));
        QCOMPARE(_clears(), 1);
    }

    void aLockOfTheVaultClearsAtOnce() {
        QTemporaryDir directory;
        // The clearClipboard option is left unset, so the lock has to reach the guard through the
        // option's default.
        sepal::VaultController vault({
            .store = sepal::VaultStore([path = directory.path()] { return path; }),
            .kdfFactory = sepal::test::fastKdf,
        });
        awaitTask(vault.init());
        awaitTask(vault.create(QStringLiteral("correct horse battery")));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        vault.lock();
        // lock() is not awaited, so the clear may arrive a little later.
        QTRY_COMPARE(_clears(), 1);
        QVERIFY(_host->clipboardText().isEmpty());
        QTest::qWait(int(clearDelay.count() * 2));
        QCOMPARE(_clears(), 1);
    }

    void theUsersOwnLaterCopyStays() {
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        _host->userCopies(QStringLiteral("shopping list"));
        awaitTask(ClipboardGuard::clearNow());
        // The guard still sends its request; the newer text stays because the host does not clear
        // it.
        QCOMPARE(_clears(), 1);
        QCOMPARE(_host->clipboardText(), QStringLiteral("shopping list"));
    }

    void clearNowWithNothingRecordedCallsNothing() {
        awaitTask(ClipboardGuard::clearNow());
        QVERIFY(_host->calls().isEmpty());
        QCOMPARE(_clipboard->writes, 0);
    }

    void aFailedCopyKeepsTheEarlierRecord() {
        awaitTask(ClipboardGuard::copy(QStringLiteral("earlier")));
        const qint64 earlier = _host->sequenceNumber();
        // Only copySecret fails from here on; clearSecret still works, which the rest of the test
        // needs.
        _host->answer(QStringLiteral("copySecret"),
                      MethodReply::error(QStringLiteral("clipboard"),
                                         QStringLiteral("Could not open the clipboard")));
        try {
            awaitTask(ClipboardGuard::copy(QStringLiteral("later")));
            QFAIL("the failure did not reach the caller");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("clipboard"));
        }
        // Not left until the next lock: the earlier secret still goes after a full period.
        QTRY_COMPARE_WITH_TIMEOUT(_clears(), 1, 5000);
        // The failed copy must not replace the number on record, or this clear would not match the
        // earlier secret.
        QCOMPARE(_host->argumentsOf(QStringLiteral("clearSecret")).value(0).toLongLong(), earlier);
        QVERIFY(_host->clipboardText().isEmpty());
    }

    void aCopyResumingAfterALockKeepsItsOwnRecord() {
        awaitTask(ClipboardGuard::copy(QStringLiteral("earlier")));
        // From here on calls reach the host but their answers wait for release(), which keeps the
        // second copy suspended.
        _host->holdReplies();
        bool copied = false;
        const auto copyLater = [&copied]() -> QCoro::Task<> {
            co_await ClipboardGuard::copy(QStringLiteral("later"));
            copied = true;
        };
        auto copying = copyLater();
        // Two calls mean that the second copy has reached the host, so the clear below is sure to
        // come after it.
        QTRY_COMPARE(_host->argumentsOf(QStringLiteral("copySecret")).size(), 2);
        // Not awaited here, because its answer is held back as well and the wait would not end.
        auto clearing = ClipboardGuard::clearNow(); // the lock arrives while the copy waits
        _host->release();
        QTRY_VERIFY(copied);
        QTRY_COMPARE(_clears(), 1);
        // That clear belonged to the earlier secret, so the later one is still there.
        QCOMPARE(_host->clipboardText(), QStringLiteral("later"));

        // The second clear comes from the later copy's own timer, which the lock must not have
        // cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(_clears(), 2, 5000);
        QVERIFY(_host->clipboardText().isEmpty());
    }

    void withoutTheHostTheToolkitClipboardIsUsed() {
        _host->stopAnswering(QStringLiteral("copySecret"));
        _host->stopAnswering(QStringLiteral("clearSecret"));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QCOMPARE(_clipboard->content, QStringLiteral("hunter2"));
        // The fallback clears by writing empty text, so the content is an empty string and not
        // nullopt.
        QTRY_COMPARE_WITH_TIMEOUT(_clipboard->content, QString(), 5000);
        // A secret that was copied through the toolkit is also cleared there, without asking the
        // host.
        QCOMPARE(_host->argumentsOf(QStringLiteral("clearSecret")).size(), 0);
    }

    void withoutTheHostTheUsersOwnLaterCopyStays() {
        _host->stopAnswering(QStringLiteral("copySecret"));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        // Differs from the secret by one trailing blank, so the guard must compare the text
        // exactly, without trimming.
        _clipboard->setText(QStringLiteral("hunter2 "));
        // Taken after the user's copy, which counts as a write too.
        const int writes = _clipboard->writes;
        awaitTask(ClipboardGuard::clearNow());
        QCOMPARE(_clipboard->content, QStringLiteral("hunter2 "));
        QCOMPARE(_clipboard->writes, writes);
    }

    void withoutTheHostAClipboardWithoutTextIsLeftAlone() {
        _host->stopAnswering(QStringLiteral("copySecret"));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        // With no text there is nothing to compare with the secret, so the guard must not write.
        _clipboard->content.reset();
        const int writes = _clipboard->writes;
        awaitTask(ClipboardGuard::clearNow());
        QCOMPARE(_clipboard->writes, writes);
    }

private:
    int _clears() const { return int(_host->argumentsOf(QStringLiteral("clearSecret")).size()); }

    std::unique_ptr<FakeSystemHost> _host;
    std::shared_ptr<MemoryClipboard> _clipboard;
};

QTEST_GUILESS_MAIN(TestClipboardGuard)
#include "test_clipboard_guard.moc"
