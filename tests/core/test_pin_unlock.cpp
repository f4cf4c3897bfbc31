/*
 * Takes a vault controller through PIN unlocks and checks which PINs are accepted, how wrong tries
 * are counted, how long the PIN stays usable and what ends that early. The controller tests build
 * their own fixture and mostly follow one path: create the vault with the master password, set the
 * PIN, lock, then call unlockWithPin. Its result tells a wrong PIN from a lockout and from quick
 * unlock not being on offer. awaitTask finishes one asynchronous call before the next begins,
 * except where two unlocks overlap on purpose.
 */
#include "vault_fixture.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("correct horse battery");
const QString pin = QStringLiteral("480172");
// Differs from pin in the last digit alone and has the same shape, so it is refused by the
// comparison and not for its format.
const QString wrongPin = QStringLiteral("480173");

// An unlocked vault with a PIN, locked again so that only the PIN is needed.
void lockWithPin(VaultFixture &fixture) {
    fixture.createVault(master);
    awaitTask(fixture.controller().setPin(pin));
    // A plain lock() keeps quick unlock on offer once a PIN is set; lock(true), used further down,
    // ends it.
    fixture.controller().lock();
    QVERIFY(fixture.controller().canQuickUnlock());
}

} // namespace

class TestPinUnlock : public QObject {
    Q_OBJECT
private slots:
    void acceptablePins_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("ordinary") << "480172" << true;
        QTest::newRow("all equal") << "777777" << false;
        QTest::newRow("ascending") << "234567" << false;
        // Zero counts as the digit after 9, but only at the end of a run: 5-6-7-8-9-0 is refused,
        // while 7-8-9-0-1-2 carries on past zero and is accepted.
        QTest::newRow("ascending to zero") << "567890" << false;
        QTest::newRow("ascending wraps on") << "789012" << true;
        QTest::newRow("descending") << "876543" << false;
        // Going down, zero may stand before 9 or after 1 and the PIN is still a run; 210987 passes
        // through zero midway and is accepted.
        QTest::newRow("descending from zero") << "098765" << false;
        QTest::newRow("descending to zero") << "543210" << false;
        QTest::newRow("descending wraps on") << "210987" << true;
        QTest::newRow("five digits") << "48017" << false;
        QTest::newRow("seven digits") << "4801725" << false;
        // The third character is the letter O, not a zero.
        QTest::newRow("letter") << "48O172" << false;
        // QChar::isDigit is true for these six characters, so the check has to be for ASCII
        // digits.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٤٨٠١٧٢") << false;
        QTest::newRow("blank") << " 48017" << false;
        // Repetition is refused only when all six digits are equal; one different digit is enough.
        QTest::newRow("two distinct") << "111112" << true;
    }
    void acceptablePins() {
        QFETCH(QString, pin);
        QFETCH(bool, acceptable);
        QCOMPARE(VaultController::isPinAcceptable(pin), acceptable);
    }

    // Two failures are the most that leave the PIN usable. Success sets the count to zero, so
    // wrong tries do not add up across unlocks.
    void wrongTwiceThenRightOpensAndResetsCount() {
        VaultFixture fixture;
        lockWithPin(fixture);
        auto &vault = fixture.controller();
        QCOMPARE(awaitTask(vault.unlockWithPin(wrongPin)), PinResult::wrong);
        QCOMPARE(vault.pinFailures(), 1);
        QCOMPARE(awaitTask(vault.unlockWithPin(wrongPin)), PinResult::wrong);
        QCOMPARE(vault.pinFailures(), 2);
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
        QCOMPARE(vault.status(), VaultStatus::unlocked);
        QCOMPARE(vault.pinFailures(), 0);
    }

    void thirdWrongPinLocksOut() {
        VaultFixture fixture;
        lockWithPin(fixture);
        auto &vault = fixture.controller();
        QCOMPARE(awaitTask(vault.unlockWithPin(wrongPin)), PinResult::wrong);
        QCOMPARE(awaitTask(vault.unlockWithPin(wrongPin)), PinResult::wrong);
        // The third wrong try itself reports the lockout. After it even the right PIN is
        // unavailable, and the settings in memory are back at their defaults.
        QCOMPARE(awaitTask(vault.unlockWithPin(wrongPin)), PinResult::lockedOut);
        QVERIFY(!vault.canQuickUnlock());
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::unavailable);
        QVERIFY(vault.settings() == UnlockSettings());
        // The master password starts over, and the PIN works again after the next lock.
        QVERIFY(awaitTask(vault.unlock(master)));
        vault.lock();
        // No new setPin is needed: the PIN's salt and hash came back with the encrypted settings
        // when the master password opened the vault.
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
    }

    void aPinUnlockOfAnOpenVaultKeepsItsKeyAndSettings() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.setPin(pin));
        const UnlockSettings before = vault.settings();
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
        QCOMPARE(vault.status(), VaultStatus::unlocked);
        QVERIFY(vault.settings() == before);
        // Saved with the key it had, and the PIN still opens it after a lock.
        awaitTask(vault.upsert(Entry::create({.title = QStringLiteral("Mail")}, vault.now())));
        vault.lock();
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
        // The entry was added after the first PIN unlock, so finding it here shows that the file
        // saved then is readable with the key kept for the PIN.
        QCOMPARE(vault.entries().size(), 1);
    }

    // Two unlocks in flight at once: the one that finishes second finds the vault open, maybe
    // changed already, and must not put back the older content it read.
    void theLaterOfTwoUnlocksKeepsWhatTheFirstOpened() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.upsert(Entry::create({.title = QStringLiteral("Mail")}, vault.now())));
        awaitTask(vault.setPin(pin));
        vault.lock();
        // The first unlock to finish is followed at once by a change.
        bool changed = false;
        // The edit starts inside a signal handler, which cannot wait for it, so the task is kept
        // here and awaited at the end.
        std::optional<QCoro::Task<>> edit;
        connect(&vault, &VaultController::changed, this, [&] {
            if (changed || vault.status() != VaultStatus::unlocked)
                return;
            // Set before the toggle, because the edit may emit changed again, and a second toggle
            // would turn the favorite off.
            changed = true;
            edit.emplace(vault.toggleFavorite(vault.entries().first().id));
        });
        // A QCoro task starts running when it is called, so this unlock is already under way when
        // the PIN unlock begins. Either may finish first.
        auto withMaster = vault.unlock(master);
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
        QVERIFY(awaitTask(std::move(withMaster)));
        QVERIFY(edit);
        awaitTask(std::move(*edit));
        QCOMPARE(vault.status(), VaultStatus::unlocked);
        // The file both unlocks read had favorite off, so a late overwrite with that content would
        // show here.
        QVERIFY(vault.entries().first().favorite);
    }

    void windowEndsAtTwentyFourHours_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("just inside") << (usecsPerDay - 1) << true;
        QTest::newRow("exactly 24 hours") << usecsPerDay << false;
    }
    void windowEndsAtTwentyFourHours() {
        QFETCH(qint64, elapsed);
        QFETCH(bool, opens);
        VaultFixture fixture;
        lockWithPin(fixture);
        fixture.clock().advance(elapsed);
        // The offer and the attempt are checked separately, so unlockWithPin has to keep the limit
        // even if a caller skips canQuickUnlock.
        QCOMPARE(fixture.controller().canQuickUnlock(), opens);
        QCOMPARE(awaitTask(fixture.controller().unlockWithPin(pin)),
                 opens ? PinResult::ok : PinResult::unavailable);
    }

    void windowCountsFromTheMasterPasswordNotFromPinUnlocks() {
        VaultFixture fixture;
        lockWithPin(fixture);
        auto &vault = fixture.controller();
        fixture.clock().advance(20 * usecsPerHour);
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::ok);
        vault.lock();
        // 20 + 4 hours make 24 since the master password but only 4 since the PIN unlock, which
        // therefore did not restart the window.
        fixture.clock().advance(4 * usecsPerHour);
        QVERIFY(!vault.canQuickUnlock());
    }

    void lockWithoutPinDropsKeyAndSettings() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.setCheckUpdates(false));
        vault.lock();
        QVERIFY(!vault.canQuickUnlock());
        QVERIFY(vault.settings() == UnlockSettings());
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::unavailable);
    }

    void requireMasterDropsTheKey() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.setPin(pin));
        // The argument demands the master password next time, although a PIN is set and its window
        // is still running.
        vault.lock(true);
        QVERIFY(!vault.canQuickUnlock());
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::unavailable);
    }

    void removedPinOffersOnlyTheMasterPassword() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.setPin(pin));
        awaitTask(vault.removePin());
        vault.lock();
        QVERIFY(!vault.canQuickUnlock());
    }

    void settingTheSamePinAgainMakesNewSaltAndHash() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.setPin(pin));
        const UnlockSettings first = vault.settings();
        awaitTask(vault.setPin(pin));
        // The same PIN gets a fresh salt, so its hash changes too.
        QVERIFY(first.pinSalt != vault.settings().pinSalt);
        QVERIFY(first.pinHash != vault.settings().pinHash);
        QCOMPARE(vault.settings().pinSalt->size(), 16);
        QCOMPARE(vault.settings().pinHash->size(), 32);
        // Salt first, then the PIN's UTF-8 bytes, so that files of other builds keep their PIN.
        QVERIFY(*vault.settings().pinHash ==
                QCryptographicHash::hash(*vault.settings().pinSalt + pin.toUtf8(),
                                         QCryptographicHash::Sha256));
        // The PIN survives a restart inside the encrypted settings.
        auto restarted = fixture.makeController();
        // A second controller on the same vault plays the restarted program; it never had setPin
        // called, so its PIN settings can only come from the file.
        awaitTask(restarted->init());
        QVERIFY(awaitTask(restarted->unlock(master)));
        QVERIFY(restarted->settings() == vault.settings());
    }

    void fileSealedUnderAnotherKeyEndsQuickUnlock() {
        VaultFixture fixture;
        lockWithPin(fixture);
        auto other = fixture.makeController();
        awaitTask(other->init());
        QVERIFY(awaitTask(other->unlock(master)));
        // Rewrites the file under a new key while the first controller, still locked, holds the
        // old one.
        awaitTask(other->changeMasterPassword(QStringLiteral("changed elsewhere")));

        auto &vault = fixture.controller();
        QSignalSpy changed(&vault, &VaultController::changed);
        // The PIN is right but the held key no longer opens the file, so the answer is
        // unavailable, not wrong.
        QCOMPARE(awaitTask(vault.unlockWithPin(pin)), PinResult::unavailable);
        QCOMPARE(vault.status(), VaultStatus::locked);
        QVERIFY(!vault.canQuickUnlock());
        // The status stays locked, yet one signal is due because quick unlock is no longer on
        // offer.
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPinUnlock)
#include "test_pin_unlock.moc"
