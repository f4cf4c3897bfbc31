/*
 * Tests the vault controller against real files in a fixture's directory: set-up, locking and
 * unlocking, saving, changes of password, and files that are damaged or foreign. A test commonly
 * creates a vault through the fixture, alters the state or the file, and then looks at the
 * controller's status, its signals and the bytes on disk. A restart is played by making a second
 * controller for the same directory and calling init before unlock. Operations return tasks that
 * begin at the call, so several tests lock or start further work before awaiting them. Key
 * derivation uses cheap parameters to keep the runs short.
 */
#include "vault_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("correct horse battery");

// The password is derived from the title, so entries with different titles differ in more than
// their name. The time is passed in, which lets the tests take it from the controller's own clock.
Entry entryTitled(const QString &title, const DateTime &now) {
    return Entry::create({.title = title,
                          .username = QStringLiteral("user"),
                          .password = QStringLiteral("pw-") + title,
                          .url = QStringLiteral("https://example.com")},
                         now);
}

// Replaces the vault file with one sealed under `password` whose payload is `payload`.
void writeVaultWithPayload(const QString &path, const QString &password, const QString &payload) {
    // The envelope carries the parameters that the key was derived with, so unlocking with
    // `password` derives the same key and decrypts without trouble. Whatever fails afterwards is
    // due to the payload. The file is closed when the helper returns, before the caller reads it.
    const KdfParams kdf = fastKdf();
    const SecretKey key = VaultCrypto::deriveKeySync(password.toUtf8(), kdf);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(VaultEnvelope{kdf, VaultCrypto::seal(key, payload)}.toJsonBytes());
}

} // namespace

class TestVaultController : public QObject {
    Q_OBJECT
private slots:
    // Walks through the states: loading until init has looked for the file, needsSetup without
    // one, unlocked after create. A second controller finds the file that create wrote and so
    // starts as locked.
    void startUpFindsTheVaultFile() {
        VaultFixture fixture;
        QCOMPARE(fixture.controller().status(), VaultStatus::loading);
        awaitTask(fixture.controller().init());
        QCOMPARE(fixture.controller().status(), VaultStatus::needsSetup);

        awaitTask(fixture.controller().create(master));
        QCOMPARE(fixture.controller().status(), VaultStatus::unlocked);
        QVERIFY(QFile::exists(fixture.vaultPath()));

        auto restarted = fixture.makeController();
        awaitTask(restarted->init());
        QCOMPARE(restarted->status(), VaultStatus::locked);
    }

    void damagedBiometricKeyFileIsClearedByTheMasterPassword_data() {
        QTest::addColumn<bool>("switchedOn");
        QTest::newRow("biometric unlock off") << false;
        QTest::newRow("biometric unlock on") << true;
    }

    // Neither start-up nor the unlock fails on it: it is removed, and where biometric unlock was
    // on, that is reset as for changed fingerprints.
    void damagedBiometricKeyFileIsClearedByTheMasterPassword() {
        QFETCH(bool, switchedOn);
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        // Only this row has stored biometric state in the vault; the other gets a stray key file
        // that no setting refers to.
        if (switchedOn)
            fixture.switchTouchIdOn(master, QStringLiteral("fingerprints-1"));
        const QString touchIdPath = fixture.directory() + QStringLiteral("/touchid.tesk");
        QFile touchId(touchIdPath);
        QVERIFY(touchId.open(QIODevice::WriteOnly));
        // Valid JSON, but with a number under "sealed". Opening for writing empties the file
        // first, so nothing of a real key is left in it.
        touchId.write(R"({"sealed":1})");
        touchId.close();

        auto restarted = fixture.makeController();
        QSignalSpy changed(restarted.get(), &VaultController::changed);
        awaitTask(restarted->init());
        QCOMPARE(restarted->status(), VaultStatus::locked);
        // The one signal is for the end of init; the damaged file causes none of its own.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!restarted->canUseTouchId());

        QVERIFY(awaitTask(restarted->unlock(master)));
        QCOMPARE(restarted->status(), VaultStatus::unlocked);
        QVERIFY(!QFile::exists(touchIdPath));
        // The reset is reported only where there was something to reset. The state has to be gone
        // from the stored payload as well as from memory, or the next unlock would bring it back.
        QCOMPARE(restarted->touchIdWasReset(), switchedOn);
        QVERIFY(!restarted->settings().touchIdState);
        QVERIFY(!fixture.payloadBytes(master).contains("touchIdState"));
    }

    // The backup of a vault that is gone is kept under its own name, and the new vault's saves
    // never overwrite it.
    void loneBackupIsSetAsideBeforeSetup() {
        VaultFixture fixture;
        fixture.createVault(master);
        const QByteArray earlier = fixture.vaultBytes();
        // Leaves a backup without a vault. QFile::rename doesn't replace an existing file, so this
        // also requires that createVault has left no backup yet.
        QVERIFY(QFile::rename(fixture.vaultPath(), fixture.vaultPath() + QStringLiteral(".bak")));

        auto restarted = fixture.makeController();
        QCOMPARE(restarted->setAsideFiles(), QStringList());
        awaitTask(restarted->init());
        QCOMPARE(restarted->status(), VaultStatus::needsSetup);
        QCOMPARE(restarted->setAsideFiles().size(), 1);
        // The suffix is the time at which the file was set aside, 2026-03-01 12:00:00 by the
        // fixture's clock, the same time that payloadIsCompactWithKeysInOrder finds as savedAt.
        const QString *aside = &restarted->setAsideFiles().first();
        // Windows names the file with its own separators.
        QCOMPARE(QDir::fromNativeSeparators(*aside),
                 fixture.vaultPath() + QStringLiteral(".bak-20260301-120000"));
        awaitTask(restarted->create(QStringLiteral("another master password")));
        // Two changes after create make for several saves in a row, so the new vault has had
        // occasion to write a backup of its own before the old one is compared.
        awaitTask(restarted->setCheckUpdates(false));
        awaitTask(restarted->setCheckUpdates(true));
        QFile kept(*aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);
    }

    void createSaveLockUnlockRoundTrip() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.upsert(entryTitled(QStringLiteral("beta"), vault.now())));
        awaitTask(vault.upsert(entryTitled(QStringLiteral("Alpha"), vault.now())));
        // A copy taken while the vault is open, since lock empties the controller's list.
        const QList<Entry> before = vault.entries();

        vault.lock();
        QCOMPARE(vault.status(), VaultStatus::locked);
        QVERIFY(vault.entries().isEmpty());

        auto restarted = fixture.makeController();
        awaitTask(restarted->init());
        QVERIFY(awaitTask(restarted->unlock(master)));
        QCOMPARE(restarted->status(), VaultStatus::unlocked);
        QVERIFY(restarted->entries() == before);
        // "beta" was added first, yet "Alpha" leads, so the list does not keep the order of
        // adding.
        QCOMPARE(restarted->entries().first().title, QStringLiteral("Alpha"));
    }

    void wrongPasswordLeavesStateAsItWas() {
        VaultFixture fixture;
        fixture.createVault(master);
        awaitTask(fixture.controller().setPin(QStringLiteral("480172")));
        fixture.controller().lock();
        QVERIFY(fixture.controller().canQuickUnlock());

        QSignalSpy changed(&fixture.controller(), &VaultController::changed);
        QVERIFY(!awaitTask(fixture.controller().unlock(QStringLiteral("wrong password"))));
        QCOMPARE(fixture.controller().status(), VaultStatus::locked);
        // A refused password is reported by the return value alone; no signal is sent, as nothing
        // has changed.
        QCOMPARE(changed.count(), 0);
        // The key kept for quick unlock is still usable.
        QVERIFY(fixture.controller().canQuickUnlock());
        QCOMPARE(awaitTask(fixture.controller().unlockWithPin(QStringLiteral("480172"))),
                 PinResult::ok);
    }

    // The derivation starts from the parameters at the file's start; a file that has them only
    // after its long cipher text opens as well, with the right password only.
    // A small file is read while the key is derived, a large one after (fastKdf's 64 KiB make
    // 16 KiB the limit).
    void parametersOpenWhereverTheFileHasThem_data() {
        QTest::addColumn<bool>("parametersLast");
        QTest::addColumn<int>("padding");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        const QString wrong = QStringLiteral("wrong");
        // 16 KiB are 16,384 bytes: 8000 letters of padding stay below that and 30,000 go beyond,
        // so the rows cover both orders of reading and deriving. Each size is paired with both
        // places for the parameters and with the right and a wrong password, eight rows in all.
        for (const int padding : {8000, 30000}) {
            const QByteArray size = padding > 16000 ? "large file" : "small file";
            QTest::addRow("%s, at the start", size.constData())
                << false << padding << master << true;
            QTest::addRow("%s, at the start, wrong password", size.constData())
                << false << padding << wrong << false;
            QTest::addRow("%s, after the cipher text", size.constData())
                << true << padding << master << true;
            QTest::addRow("%s, after the cipher text, wrong password", size.constData())
                << true << padding << wrong << false;
        }
    }
    void parametersOpenWhereverTheFileHasThem() {
        QFETCH(bool, parametersLast);
        QFETCH(int, padding);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        const KdfParams kdf = fastKdf();
        const SecretKey key = VaultCrypto::deriveKeySync(master.toUtf8(), kdf);
        // Longer than the start that is read for the parameters.
        const QString payload = QStringLiteral("{\"entries\":[],\"settings\":{},\"padding\":\"") +
                                QString(padding, u'a') + QStringLiteral("\"}");
        QByteArray bytes = VaultEnvelope{kdf, VaultCrypto::seal(key, payload)}.toJsonBytes();
        if (parametersLast) {
            // Moves the "kdf" member to the end. The cut runs from the comma before "kdf" to the
            // comma before "nonce", so it takes its own leading comma along and the rest stays
            // valid JSON. Inserted one byte before the end, it lands in front of the closing
            // brace: {"format":…,"kdf":{…},"nonce":…} becomes {"format":…,"nonce":…,"kdf":{…}}.
            const qsizetype from = bytes.indexOf(",\"kdf\":");
            const qsizetype to = bytes.indexOf(",\"nonce\":");
            const QByteArray parameters = bytes.mid(from, to - from);
            bytes.remove(from, to - from);
            bytes.insert(bytes.size() - 1, parameters);
        }
        QFile file(fixture.vaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // The file object lives on to the end of the test, so it is closed by hand; otherwise
        // buffered bytes could be missing when unlock reads the file.
        file.close();
        // Checks the premise of the rows: with the parameters moved, the first 4096 bytes end
        // inside the cipher text, since even the smaller padding is 8000 letters long.
        QCOMPARE(VaultEnvelope::kdfFromStart(bytes.left(4096)).has_value(), !parametersLast);
        QCOMPARE(awaitTask(fixture.controller().unlock(password)), opens);
        QCOMPARE(fixture.controller().status(),
                 opens ? VaultStatus::unlocked : VaultStatus::locked);
    }

    void lockWhileNotOpenDoesNothing() {
        VaultFixture fixture;
        QSignalSpy changed(&fixture.controller(), &VaultController::changed);
        // Covers two states in which nothing is open: loading here, and needsSetup after init.
        // Neither call may send a signal or change the status.
        fixture.controller().lock();
        awaitTask(fixture.controller().init());
        fixture.controller().lock(true);
        QCOMPARE(changed.count(), 1); // only init's
        QCOMPARE(fixture.controller().status(), VaultStatus::needsSetup);
    }

    void payloadIsCompactWithKeysInOrder() {
        VaultFixture fixture;
        fixture.createVault(master);
        // Switched off so that there is a setting to see: settings at their default are left out,
        // as savesStartedTogetherCompleteInOrder shows with "settings":{}.
        awaitTask(fixture.controller().setCheckUpdates(false));
        const QByteArray payload = fixture.payloadBytes(master);
        // Fixes the order entries, settings, savedAt and the absence of spaces. The whole text can
        // be compared because the fixture's clock stands still.
        QVERIFY2(payload.startsWith(R"({"entries":[],"settings":{"checkUpdates":false},)"
                                    R"("savedAt":"2026-03-01T12:00:00.000"})"),
                 payload.constData());
        const QByteArray file = fixture.vaultBytes();
        QVERIFY(file.startsWith(R"({"format":"tesk-vault","version":1,"kdf":{)"));
        QVERIFY(!file.contains(' ') && !file.contains('\n'));
    }

    void payloadWithoutSettingsOpensWithDefaults() {
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        // Besides the missing settings, the payload has a number as savedAt and an unknown member;
        // neither keeps the vault from opening.
        writeVaultWithPayload(fixture.vaultPath(), master,
                              QStringLiteral(R"({"entries":[],"savedAt":5,"other":true})"));
        QVERIFY(awaitTask(fixture.controller().unlock(master)));
        QVERIFY(fixture.controller().settings() == UnlockSettings());
    }

    // These payloads are properly sealed under the right password, so it is the reading of the
    // decrypted text that has to refuse them.
    void malformedPayloadKeepsTheVaultLocked_data() {
        QTest::addColumn<QString>("payload");
        QTest::newRow("not json") << "entries";
        QTest::newRow("array") << "[]";
        QTest::newRow("no entries") << R"({"settings":{}})";
        QTest::newRow("entries object") << R"({"entries":{}})";
        QTest::newRow("entry not object") << R"({"entries":[1]})";
        QTest::newRow("entry without id") << R"({"entries":[{"title":"x"}]})";
        QTest::newRow("settings array") << R"({"entries":[],"settings":[]})";
        // Deep enough to overflow the stack of a recursive parser.
        QTest::newRow("nested 100,000 deep")
            << QStringLiteral("{\"entries\":[") + QString(100'000, QLatin1Char('[')) +
                   QString(100'000, QLatin1Char(']')) + QStringLiteral("]}");
        // The part before the NUL is a valid payload by itself, so a reader that stops at the NUL
        // would accept it. The character is added as a QChar because a C string would end there.
        QTest::newRow("NUL and garbage")
            << QStringLiteral("{\"entries\":[]}") + QChar(0) + QStringLiteral("garbage");
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + QStringLiteral("{\"entries\":[]}");
    }
    void malformedPayloadKeepsTheVaultLocked() {
        QFETCH(QString, payload);
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        writeVaultWithPayload(fixture.vaultPath(), master, payload);
        const QByteArray file = fixture.vaultBytes();
        // The payload "[]" is expected as DamagedVaultError in
        // damagedVaultSaysWhetherItsBackupIsThere and as FormatError here, so the former has to
        // remain catchable as the latter.
        QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(fixture.controller().unlock(master)));
        QCOMPARE(fixture.controller().status(), VaultStatus::locked);
        QVERIFY(fixture.controller().entries().isEmpty());
        // Refusing must not write: the file stays byte for byte as it was, and so can still be
        // examined or replaced by its backup.
        QCOMPARE(fixture.vaultBytes(), file);
    }

    // Well-formed JSON of another format is told apart from a damaged vault: the message says that
    // it isn't a sepal vault, and the file is not touched.
    void foreignFileIsRefusedAndLeftAlone() {
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        QFile file(fixture.vaultPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"format":"other"})");
        file.close();
        try {
            awaitTask(fixture.controller().unlock(master));
            QFAIL("unlock of a foreign file succeeded");
        } catch (const FormatError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Not a sepal vault"));
        }
        QCOMPARE(fixture.vaultBytes(), QByteArray(R"({"format":"other"})"));
    }

    // The message may point to the backup only when there is one.
    void damagedVaultSaysWhetherItsBackupIsThere_data() {
        QTest::addColumn<bool>("withBackup");
        QTest::addColumn<bool>("sealed");
        QTest::newRow("envelope, backup there") << true << false;
        QTest::newRow("envelope, no backup") << false << false;
        QTest::newRow("payload, backup there") << true << true;
        QTest::newRow("payload, no backup") << false << true;
    }
    void damagedVaultSaysWhetherItsBackupIsThere() {
        QFETCH(bool, withBackup);
        QFETCH(bool, sealed);
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        // Starts each row from the same point. It may find nothing to remove, so its result is not
        // checked; QFile::copy below needs the name to be free, as it doesn't overwrite.
        QFile::remove(fixture.vaultPath() + QStringLiteral(".bak"));
        if (withBackup)
            QVERIFY(QFile::copy(fixture.vaultPath(), fixture.vaultPath() + QStringLiteral(".bak")));
        // The two kinds of damage show up at different stages. The sealed one decrypts and then
        // turns out not to be an object; the other is a file cut off in its first member, which
        // fails before any key is of use. Both must say whether a backup exists.
        if (sealed) {
            writeVaultWithPayload(fixture.vaultPath(), master, QStringLiteral("[]"));
        } else {
            QFile file(fixture.vaultPath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"format\":");
        }
        try {
            awaitTask(fixture.controller().unlock(master));
            QFAIL("a damaged vault opened");
        } catch (const DamagedVaultError &error) {
            // Compared after the failed unlock, so the answer has to match the files as they are
            // at that moment.
            QCOMPARE(error.backupExists(), withBackup);
        }
        QCOMPARE(fixture.controller().status(), VaultStatus::locked);
    }

    void changeMasterPasswordRekeysFileAndBackup() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        awaitTask(vault.upsert(entryTitled(QStringLiteral("Mail"), vault.now())));
        // Verifying only answers yes or no; the vault stays open after a wrong guess, and the
        // change below goes ahead.
        QVERIFY(awaitTask(vault.verifyMasterPassword(master)));
        QVERIFY(!awaitTask(vault.verifyMasterPassword(QStringLiteral("guess"))));

        const QString next = QStringLiteral("a new master password");
        awaitTask(vault.changeMasterPassword(next));
        QCOMPARE(vault.status(), VaultStatus::unlocked);
        QVERIFY(awaitTask(vault.verifyMasterPassword(next)));

        QFile backup(fixture.vaultPath() + QStringLiteral(".bak"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The backup has to be replaced together with the vault. One left from before the change
        // would still open with the old password.
        QCOMPARE(backup.readAll(), fixture.vaultBytes());

        auto restarted = fixture.makeController();
        awaitTask(restarted->init());
        // The old password is tried first on the same controller, which shows that the refusal
        // doesn't stand in the way of the new one.
        QVERIFY(!awaitTask(restarted->unlock(master)));
        QVERIFY(awaitTask(restarted->unlock(next)));
        QCOMPARE(restarted->entries().size(), 1);
    }

    void changesAfterLockTouchNothing() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        vault.lock();
        const QByteArray file = fixture.vaultBytes();
        QSignalSpy changed(&vault, &VaultController::changed);
        // On a locked vault these calls complete without an exception but do nothing: no signal,
        // no write, and checkUpdates is still true, its default.
        awaitTask(vault.setCheckUpdates(false));
        awaitTask(vault.changeMasterPassword(QStringLiteral("another password")));
        awaitTask(vault.setPin(QStringLiteral("480172")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(fixture.vaultBytes(), file);
        QVERIFY(vault.settings().checkUpdates);
    }

    void lockDuringDerivationKeepsTheOldKey() {
        VaultFixture fixture;
        fixture.createVault(master);
        // A derivation long enough that the lock surely lands while it runs.
        VaultController vault(VaultControllerOptions{
            .store = VaultStore([dir = fixture.directory()] { return dir; }), .kdfFactory = [] {
                return KdfParams{16 * 1024, 1, 1, randomBytes(16)};
            }});
        awaitTask(vault.init());
        QVERIFY(awaitTask(vault.unlock(master)));
        const QByteArray file = fixture.vaultBytes();
        auto change = vault.changeMasterPassword(QStringLiteral("another password"));
        // The change has begun but is not awaited yet, so the derivation ends on a locked vault.
        // The new key must then be dropped: the file is unchanged and the old master password
        // opens it.
        vault.lock();
        awaitTask(std::move(change));
        QCOMPARE(fixture.vaultBytes(), file);
        QVERIFY(awaitTask(vault.unlock(master)));
    }

    void savesStartedTogetherCompleteInOrder() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        // All three are started before any is awaited, so they overlap. The final payload has to
        // reflect the last call: with checkUpdates back at its default, the settings are empty.
        // Had the first or second save been written last, "checkUpdates":false would still be
        // there.
        auto first = vault.setCheckUpdates(false);
        auto second = vault.upsert(entryTitled(QStringLiteral("Later"), vault.now()));
        auto third = vault.setCheckUpdates(true);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        awaitTask(std::move(third));
        const QByteArray payload = fixture.payloadBytes(master);
        QVERIFY(payload.contains(R"("title":"Later")"));
        QVERIFY(payload.contains(R"("settings":{})"));
    }

    void lockDuringASaveStillStoresTheStateOfItsCall() {
        VaultFixture fixture;
        fixture.createVault(master);
        auto &vault = fixture.controller();
        auto save = vault.upsert(entryTitled(QStringLiteral("Kept"), vault.now()));
        // Lock empties the entries at once, while the save is still under way. The save therefore
        // has to work from the state taken at the call; reading the entries later would store an
        // empty vault.
        vault.lock();
        QVERIFY(vault.entries().isEmpty());
        awaitTask(std::move(save));
        QVERIFY(fixture.payloadBytes(master).contains(R"("title":"Kept")"));
        QVERIFY(awaitTask(vault.unlock(master)));
        QCOMPARE(vault.entries().size(), 1);
    }

    void failedSaveReachesTheCallerAndKeepsTheChange() {
        VaultFixture fixture;
        fixture.createVault(master);
        const QByteArray file = fixture.vaultBytes();
        // Cut the next save short after its temporary file is written.
        VaultStore store([dir = fixture.directory()] { return dir; });
        // The hook is set before the controller is built from the store. It throws once the
        // temporary file is written and before the vault is replaced, so the old file must
        // survive. Unlocking does not reach that step and works as usual.
        store.setFaultHook([](VaultStore::WriteStep step) {
            if (step == VaultStore::WriteStep::tempWritten)
                throw std::runtime_error("disk full");
        });
        VaultController broken(VaultControllerOptions{.store = store, .kdfFactory = fastKdf});
        awaitTask(broken.init());
        QVERIFY(awaitTask(broken.unlock(master)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(broken.setCheckUpdates(false)));
        // The change stays in memory although it couldn't be stored, so memory and file differ
        // from here on: the file still has the bytes from before.
        QVERIFY(!broken.settings().checkUpdates);
        QCOMPARE(fixture.vaultBytes(), file);
    }
};

// The controller's tasks need an event loop but no windows, so a main without the GUI is enough.
QTEST_GUILESS_MAIN(TestVaultController)
#include "test_vault_controller.moc"
