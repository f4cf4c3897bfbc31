/*
 * Checks how VaultController keeps biometric unlock in step with the host's fingerprints. The
 * setting is stored inside the encrypted vault, while the wrapped key lies in a separate file
 * beside it. An unlock with the master password compares the stored enrolment with the host's,
 * then wraps the key afresh or switches the feature off and deletes the file. A biometric unlock
 * reads that file, has the host unwrap the key and opens the vault with it. The tests start from a
 * vault on disk, let a fake host answer, and look at the controller and at the files.
 */
#include "await_task.h"
#include "fake_system_host.h"
#include "vault_fixture.h"

#include <QTest>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("correct horse battery");
// The enrolment state as the host reports it and the settings store it. Equal text means the
// fingerprints are unchanged.
const QString enrolled = QStringLiteral("fingerprints-1");
constexpr qint64 oneMicrosecond = 1;

using Blob = QMap<QString, QString>;

// Reads the file through a store of its own, so the result is what is on disk and not what a
// controller remembers. Without a file it is nullopt.
std::optional<Blob> touchFile(VaultFixture &fixture) {
    const QString directory = fixture.directory();
    return awaitTask(VaultStore([directory] { return directory; }).readTouchId());
}

// A vault with one entry whose file has biometric unlock switched on for `state`, opened by a
// fresh controller (as after a restart) with the master password.
std::unique_ptr<VaultController> restartWithTouchId(VaultFixture &fixture,
                                                    const std::optional<QString> &state) {
    fixture.createVault(master);
    awaitTask(fixture.controller().upsert(Entry::create({.title = QStringLiteral("Bank"),
                                                         .username = QStringLiteral("me"),
                                                         .password = QStringLiteral("pw")},
                                                        fixture.clock().now())));
    // The fixture's controller is locked before the file is changed underneath it; from here on
    // the new controller does the work.
    fixture.controller().lock();
    // Without a state the setting stays off and the rest is the same.
    if (state) {
        fixture.switchTouchIdOn(master, *state);
    }
    auto vault = fixture.makeController();
    // init() has to find the vault on disk before unlock() can open it.
    awaitTask(vault->init());
    // QVERIFY leaves the function with a plain return, which does not compile in one that returns
    // a pointer, so it sits in a void lambda. A failure is recorded, but the helper carries on and
    // still returns the vault.
    [&] { QVERIFY(awaitTask(vault->unlock(master))); }();
    return vault;
}

// Looks for the field in the decrypted payload on disk, which tells whether a change was saved and
// not just made in memory.
bool savedWithTouchIdState(VaultFixture &fixture) {
    return fixture.payloadBytes(master).contains("touchIdState");
}

} // namespace

class TestTouchId : public QObject {
    Q_OBJECT
private slots:
    void aHostWithoutTheMethodsWritesNothing() {
        VaultFixture fixture;
        FakeSystemHost host; // answers everything as not implemented
        auto vault = restartWithTouchId(fixture, enrolled);
        QCOMPARE(touchFile(fixture), std::nullopt);
        // A host that cannot answer says nothing about the fingerprints, so the setting survives
        // in memory and on disk although no key was wrapped.
        QCOMPARE(vault->settings().touchIdState, enrolled);
        QVERIFY(savedWithTouchIdState(fixture));
        vault->lock();
        QVERIFY(!vault->canUseTouchId());
        // Nothing has expired, since there is no file with a time in it, so the user is not told
        // that the master password is due.
        QVERIFY(!vault->touchIdNeedsMaster());
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::unavailable);
        // Without a wrapped key the controller gives up before it asks the host.
        QCOMPARE(host.argumentsOf(QStringLiteral("touchUnwrap")).size(), 0);
    }

    void withoutTheSettingALeftoverFileIsDeleted() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        fixture.createVault(master);
        fixture.controller().lock();
        const QString directory = fixture.directory();
        // The file is written straight through a store, behind the controller's back, while the
        // vault's setting is off.
        awaitTask(VaultStore([directory] {
                      return directory;
                  }).writeTouchId({{QStringLiteral("sealed"), QStringLiteral("old")}}));
        QVERIFY(awaitTask(fixture.controller().unlock(master)));
        // The setting inside the vault decides, so a file without it goes at the next master
        // unlock.
        QCOMPARE(touchFile(fixture), std::nullopt);
        fixture.controller().lock();
        QVERIFY(!fixture.controller().canUseTouchId());
        QCOMPARE(host.argumentsOf(QStringLiteral("touchWrap")).size(), 0);
    }

    void theSameFingerprintsWrapTheKeyAndUnlock() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);

        const std::optional<Blob> blob = touchFile(fixture);
        QVERIFY(blob);
        QCOMPARE(blob->value(QStringLiteral("enclaveKey")), QStringLiteral("enclave-1"));
        // masterAt is the time of the last master unlock. The fixture's clock moves only when
        // advanced, so the times can be equal to the microsecond.
        QCOMPARE(blob->value(QStringLiteral("masterAt")), fixture.clock().now().toText());
        // What goes to the host is the 32-byte vault key, not the master password.
        QCOMPARE(host.argumentsOf(QStringLiteral("touchWrap")).value(0).toByteArray().size(), 32);

        vault->lock();
        QVERIFY(vault->canUseTouchId());
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::ok);
        QCOMPARE(vault->status(), VaultStatus::unlocked);
        // The entry created before the restart shows that the unwrapped key really decrypted the
        // vault.
        QCOMPARE(vault->entries().size(), 1);
        QCOMPARE(vault->entries().first().title, QStringLiteral("Bank"));
        const QVariantMap request =
            host.argumentsOf(QStringLiteral("touchUnwrap")).value(0).toMap();
        QCOMPARE(request.value(QStringLiteral("reason")).toString(),
                 QStringLiteral("membuka vault"));
        QCOMPARE(request.value(QStringLiteral("enclaveKey")).toString(),
                 QStringLiteral("enclave-1"));
    }

    void aHostWithoutDomainStateStillWrapsTheKey() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(std::nullopt);
        auto vault = restartWithTouchId(fixture, enrolled);
        // With no state to compare, the enrolment counts as unchanged: the key is wrapped and the
        // old state is kept.
        QVERIFY(touchFile(fixture));
        QCOMPARE(vault->settings().touchIdState, enrolled);
    }

    void changedFingerprintsSwitchItOff() {
        VaultFixture fixture;
        FakeSystemHost host;
        // The vault was saved with "fingerprints-1", so the states differ at the first master
        // unlock.
        host.serveBiometrics(QStringLiteral("fingerprints-2"));
        auto vault = restartWithTouchId(fixture, enrolled);
        QCOMPARE(vault->settings().touchIdState, std::nullopt);
        // This flag lets the interface say why the feature is gone.
        QVERIFY(vault->touchIdWasReset());
        QCOMPARE(touchFile(fixture), std::nullopt);
        QVERIFY(!savedWithTouchIdState(fixture));
        // The comparison comes before the wrapping, so no key is handed over for the new
        // fingerprints.
        QCOMPARE(host.argumentsOf(QStringLiteral("touchWrap")).size(), 0);
    }

    void theWindowEndsExactlyAfterSevenDays() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        vault->lock();
        // One microsecond before the limit the window is still open, and exactly at the limit it
        // is closed. An age equal to the window is therefore already too old.
        fixture.clock().advance(VaultController::touchIdWindowUsecs - oneMicrosecond);
        QVERIFY(vault->canUseTouchId());
        QVERIFY(!vault->touchIdNeedsMaster());
        fixture.clock().advance(oneMicrosecond);
        QVERIFY(!vault->canUseTouchId());
        // Unlike a missing file, an expired window is reported as the reason to ask for the master
        // password.
        QVERIFY(vault->touchIdNeedsMaster());
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::unavailable);
        QCOMPARE(host.argumentsOf(QStringLiteral("touchUnwrap")).size(), 0);
    }

    void aMasterUnlockRenewsTheWindowAndABiometricOneDoesNot() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        vault->lock();

        fixture.clock().advance(3 * usecsPerDay);
        QVERIFY(awaitTask(vault->unlock(master)));
        // The wrapped key's file is rewritten on this unlock, so the window now counts from day 3.
        QCOMPARE(touchFile(fixture)->value(QStringLiteral("masterAt")),
                 fixture.clock().now().toText());
        vault->lock();

        fixture.clock().advance(5 * usecsPerDay);
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::ok);
        vault->lock();
        fixture.clock().advance(2 * usecsPerDay);
        // Day 10 is seven days after the master unlock on day 3, so the window is over. Had the
        // biometric unlock on day 8 renewed it, the age would be two days and this check would
        // fail.
        QVERIFY(!vault->canUseTouchId());
        QVERIFY(vault->touchIdNeedsMaster());
    }

    void requiringTheMasterPasswordBlocksIt() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        // Passing true demands the master password for the next unlock, though the file and its
        // window are still good.
        vault->lock(true);
        QVERIFY(!vault->canUseTouchId());
        // This flag concerns the expired window alone, so it stays false here.
        QVERIFY(!vault->touchIdNeedsMaster());
        QVERIFY(awaitTask(vault->unlock(master)));
        // The master unlock lifted the demand, and a plain lock does not set it again.
        vault->lock();
        QVERIFY(vault->canUseTouchId());
    }

    void unwrapErrors_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<TouchIdResult>("result");
        QTest::newRow("cancel") << "cancel" << TouchIdResult::cancelled;
        // Choosing the password instead counts as cancelling, not as a failure.
        QTest::newRow("fallback") << "fallback" << TouchIdResult::cancelled;
        QTest::newRow("lockout") << "lockout" << TouchIdResult::unavailable;
    }

    void unwrapErrors() {
        QFETCH(QString, error);
        QFETCH(TouchIdResult, result);
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        vault->lock();
        const std::optional<Blob> before = touchFile(fixture);
        host.failUnwrapWith(error);
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), result);
        QCOMPARE(vault->status(), VaultStatus::locked);
        QVERIFY(vault->canUseTouchId());
        // None of these errors says that the key is bad, so the file stays as it was and the next
        // attempt can succeed.
        QCOMPARE(touchFile(fixture), before);
    }

    void invalidatedFingerprintsEndItAtTheNextMasterUnlock() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        vault->lock();
        host.failUnwrapWith(QStringLiteral("invalidated"));
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::fingerprintsChanged);
        // The blob maps text to text, so the mark is the word "true". It is written at once
        // because the setting lies in the encrypted vault and cannot be changed while that is
        // locked.
        QCOMPARE(touchFile(fixture)->value(QStringLiteral("invalidated")), QStringLiteral("true"));
        QVERIFY(!vault->canUseTouchId());
        QVERIFY(!vault->touchIdNeedsMaster());

        QVERIFY(awaitTask(vault->unlock(master)));
        // With the vault open the setting can finally go, and the marked file with it, just as
        // after a changed enrolment.
        QCOMPARE(vault->settings().touchIdState, std::nullopt);
        QVERIFY(vault->touchIdWasReset());
        QCOMPARE(touchFile(fixture), std::nullopt);
        QVERIFY(!savedWithTouchIdState(fixture));
    }

    void aKeyThatDoesNotOpenTheVaultInvalidatesTheBlob_data() {
        QTest::addColumn<QByteArray>("key");
        // The first key has the right length but the wrong content, the second not even the
        // length. Both must end in the same orderly refusal.
        QTest::newRow("other key") << QByteArray(32, '\x11');
        QTest::newRow("short key") << QByteArray(16, '\x11');
    }

    void aKeyThatDoesNotOpenTheVaultInvalidatesTheBlob() {
        QFETCH(QByteArray, key);
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(enrolled);
        auto vault = restartWithTouchId(fixture, enrolled);
        vault->lock();
        host.unwrapTo(key);
        QCOMPARE(awaitTask(vault->unlockWithTouchId()), TouchIdResult::unavailable);
        QCOMPARE(vault->status(), VaultStatus::locked);
        QVERIFY(vault->entries().isEmpty());
        // The same key would fail again at each attempt, so the blob is marked and no longer
        // offered.
        QCOMPARE(touchFile(fixture)->value(QStringLiteral("invalidated")), QStringLiteral("true"));
        QVERIFY(!vault->canUseTouchId());
    }

    void aLockDuringTheSyncSavesNothing() {
        VaultFixture fixture;
        FakeSystemHost host;
        // The differing state matters: the sync would switch the feature off and save, which is
        // the write that the lock has to prevent.
        host.serveBiometrics(QStringLiteral("fingerprints-2"));
        fixture.createVault(master);
        awaitTask(fixture.controller().upsert(
            Entry::create({.title = QStringLiteral("Bank"), .password = QStringLiteral("pw")},
                          fixture.clock().now())));
        fixture.controller().lock();
        fixture.switchTouchIdOn(master, enrolled);
        const QByteArray before = fixture.vaultBytes();

        auto vault = fixture.makeController();
        awaitTask(vault->init());
        // Held replies stop the unlock halfway, after the password was accepted and before the
        // host's state is known.
        host.holdReplies();
        bool opened = false;
        // The lambda needs a name because its coroutine reads the captures from the lambda object,
        // which must live until the coroutine ends.
        const auto unlock = [&]() -> QCoro::Task<> { opened = co_await vault->unlock(master); };
        auto unlocking = unlock();
        // Runs the event loop until the sync has asked the host, so the lock below falls in the
        // middle of it and not before.
        QTRY_COMPARE(host.argumentsOf(QStringLiteral("biometryStatus")).size(), 1);
        vault->lock(); // the host's lock arrives while the sync asks for the enrolment
        host.release();
        // The password was right, so unlock() still reports true although the vault was locked
        // meanwhile.
        QTRY_VERIFY(opened);
        QVERIFY(fixture.vaultBytes() == before);
    }

    void aLockWhileSwitchingItOffKeepsTheEntries() {
        VaultFixture fixture;
        FakeSystemHost host;
        host.serveBiometrics(QStringLiteral("fingerprints-2"));
        fixture.createVault(master);
        awaitTask(fixture.controller().upsert(
            Entry::create({.title = QStringLiteral("Bank"), .password = QStringLiteral("pw")},
                          fixture.clock().now())));
        awaitTask(fixture.controller().setPin(QStringLiteral("480172"))); // the key outlives a lock
        fixture.controller().lock();
        fixture.switchTouchIdOn(master, enrolled);

        // The host's lock lands at the first file access after the switch-off has begun.
        VaultController *watched = nullptr;
        VaultController vault({
            .store = VaultStore([path = fixture.directory(), &watched] {
                // The vault is unlocked with the setting already gone only once the switch-off has
                // changed it in memory. After the lock the status no longer matches, so the hook
                // does not fire again.
                if (watched && watched->status() == VaultStatus::unlocked &&
                    !watched->settings().touchIdState) {
                    watched->lock();
                }
                return path;
            }),
            .clock = fixture.clock().clock(),
            .kdfFactory = fastKdf,
            .clearClipboard = {},
        });
        // Until now the pointer was null and the hook just returned the path. It captures the
        // pointer by reference and so sees it from here on.
        watched = &vault;
        awaitTask(vault.init());
        QVERIFY(awaitTask(vault.unlock(master)));
        // The locked state proves that the hook fired; without it the checks below would show
        // nothing.
        QCOMPARE(vault.status(), VaultStatus::locked);
        // A lock empties the controller's entries, so a save that gathered them afterwards would
        // have written a vault without "Bank".
        QVERIFY(fixture.payloadBytes(master).contains("Bank"));
        // The save was still completed and the switch-off reached the disk.
        QVERIFY(!savedWithTouchIdState(fixture));
    }
};

QTEST_GUILESS_MAIN(TestTouchId)
#include "test_touch_id.moc"
