#include "core/vault_controller.h"
#include "support/temp_vault_dir.h"
#include "vault_fixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

#include <unistd.h>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

const QString master = u"correct horse battery"_s;
const QString newMaster = u"a new and longer master password"_s;
const QString fullDisk = u"No space left on device"_s;

// A disk with room for so many more bytes: a write beyond it is cut short, and the next one
// fails as on a full disk.
class FillingDisk {
public:
    static constexpr qint64 unlimited = -1;

    void setRoom(qint64 bytes) { _room->store(bytes); }
    files::WriteCall call() const {
        return [room = _room](int handle, const char *data, qint64 size) -> qint64 {
            const qint64 left = room->load();
            if (left == 0) {
                errno = ENOSPC;
                return -1;
            }
            const qint64 written =
                ::write(handle, data, size_t(left < 0 ? size : qMin(size, left)));
            if (written > 0 && left > 0)
                room->fetch_sub(written);
            return written;
        };
    }

private:
    std::shared_ptr<std::atomic<qint64>> _room = std::make_shared<std::atomic<qint64>>(unlimited);
};

VaultEnvelope generation(char id) {
    return {{64, 1, 1, QByteArray(16, id)},
            {"nonce-bytes!", QByteArray("generation ") + id, "tag"}};
}

std::optional<QByteArray> contents(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QByteArray payloadOf(const QString &path, const QString &password) {
    const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(*contents(path));
    const SecretKey key = VaultCrypto::deriveKeySync(password.toUtf8(), envelope.kdf);
    return VaultCrypto::open(key, envelope.sealed).toUtf8();
}

bool opensWith(const QString &path, const QString &password) {
    try {
        payloadOf(path, password);
        return true;
    } catch (const WrongPasswordException &) {
        return false;
    }
}

Entry entryTitled(const QString &title, const DateTime &now) {
    return Entry::create({.title = title, .username = u"user"_s, .password = u"pw-"_s + title},
                         now);
}

bool refuseLink(const QString &, const QString &) {
    return false;
}

// A controller whose every write goes to `disk`.
std::unique_ptr<VaultController> controllerOn(const QString &directory, const FillingDisk &disk,
                                              bool links = true) {
    VaultStore store([directory] { return directory; });
    store.setWriteCall(disk.call());
    if (!links)
        store.setLinkCall(refuseLink);
    return std::make_unique<VaultController>(
        VaultControllerOptions{.store = std::move(store), .kdfFactory = fastKdf});
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT

private slots:
    void fullDiskAtEachWriteStep_data() {
        QTest::addColumn<bool>("rekeyed");
        QTest::addColumn<bool>("links");
        QTest::addColumn<qint64>("room");
        // The file the save fails at; none when it succeeds.
        QTest::addColumn<QString>("failingFile");
        // Every envelope here has the same length. The save writes the new file; the backup is a
        // second name for a file where the disk allows that, else a copy written after it.
        const qint64 file = generation('0').toJsonBytes().size();
        for (const bool rekeyed : {false, true}) {
            for (const bool links : {true, false}) {
                const auto row = [&](const char *name, qint64 room, const char *failing) {
                    QTest::addRow("%s, %s, %s", rekeyed ? "rekeyed" : "plain",
                                  links ? "links" : "no links", name)
                        << rekeyed << links << room << QString::fromUtf8(failing);
                };
                row("no room", 0, "vault.tesk.tmp");
                row("half the new file", file / 2, "vault.tesk.tmp");
                row("new file but one byte", file - 1, "vault.tesk.tmp");
                const char *backup = links ? "" : "vault.tesk.bak.tmp";
                row("new file exactly", file, backup);
                row("half the backup", file + file / 2, backup);
                row("backup but one byte", 2 * file - 1, backup);
            }
        }
    }

    // Whatever step the disk fills at, the vault and its backup keep their complete earlier
    // content, the message names the cause, and the next save with room succeeds.
    void fullDiskAtEachWriteStep() {
        QFETCH(bool, rekeyed);
        QFETCH(bool, links);
        QFETCH(qint64, room);
        QFETCH(QString, failingFile);
        TempVaultDir dir;
        FillingDisk disk;
        VaultStore store([path = dir.path()] { return path; });
        store.setWriteCall(disk.call());
        if (!links)
            store.setLinkCall(refuseLink);
        awaitTask(store.write(generation('0'), false));
        awaitTask(store.write(generation('1'), false));

        disk.setRoom(room);
        if (failingFile.isEmpty()) {
            awaitTask(store.write(generation('2'), rekeyed));
            QCOMPARE(contents(dir.file(u"vault.tesk"_s)), generation('2').toJsonBytes());
            QCOMPARE(contents(dir.file(u"vault.tesk.bak"_s)),
                     generation(rekeyed ? '2' : '1').toJsonBytes());
            return;
        }
        try {
            awaitTask(store.write(generation('2'), rekeyed));
            QFAIL("a save on a full disk succeeded");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     u"Could not write %1: %2"_s.arg(failingFile, fullDisk));
        }
        QCOMPARE(contents(dir.file(u"vault.tesk"_s)), generation('1').toJsonBytes());
        QCOMPARE(contents(dir.file(u"vault.tesk.bak"_s)), generation('0').toJsonBytes());
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk.bak.tmp"_s)));
        // A temporary file cut short is removed; a complete one may stay, as after a crash.
        const auto temporary = contents(dir.file(u"vault.tesk.tmp"_s));
        QVERIFY(!temporary || *temporary == generation('2').toJsonBytes());

        disk.setRoom(FillingDisk::unlimited);
        awaitTask(store.write(generation('3'), rekeyed));
        QCOMPARE(contents(dir.file(u"vault.tesk"_s)), generation('3').toJsonBytes());
        QCOMPARE(contents(dir.file(u"vault.tesk.bak"_s)),
                 generation(rekeyed ? '3' : '1').toJsonBytes());
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk.tmp"_s)));
    }

    void fullDiskForTheBiometricKeyFile() {
        TempVaultDir dir;
        FillingDisk disk;
        VaultStore store([path = dir.path()] { return path; });
        store.setWriteCall(disk.call());
        awaitTask(store.writeTouchId({{u"sealed"_s, u"first"_s}}));
        disk.setRoom(5);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(store.writeTouchId({{u"sealed"_s, u"second"_s}})));
        QCOMPARE(awaitTask(store.readTouchId())->value(u"sealed"_s), u"first"_s);
        QVERIFY(!QFile::exists(dir.file(u"touchid.tesk.tmp"_s)));
    }

    // The edit made while the disk was full reaches the file with the next save.
    void failedSaveIsCarriedByTheNextOne() {
        TempVaultDir dir;
        FillingDisk disk;
        auto vault = controllerOn(dir.path(), disk);
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        QSignalSpy failed(vault.get(), &VaultController::saveFailed);

        disk.setRoom(0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(vault->upsert(entryTitled(u"First"_s, vault->now()))));
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.at(0).at(0).toString().endsWith(fullDisk),
                 qPrintable(failed.at(0).at(0).toString()));
        QCOMPARE(vault->entries().size(), 1);

        disk.setRoom(FillingDisk::unlimited);
        awaitTask(vault->upsert(entryTitled(u"Second"_s, vault->now())));
        const QByteArray payload = payloadOf(dir.file(u"vault.tesk"_s), master);
        QVERIFY(payload.contains(R"("title":"First")"));
        QVERIFY(payload.contains(R"("title":"Second")"));
    }

    // A lock would drop the change that only memory holds: it tries to save it once more.
    void lockSavesWhatAFailedSaveLeftInMemory() {
        TempVaultDir dir;
        FillingDisk disk;
        auto vault = controllerOn(dir.path(), disk);
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        disk.setRoom(0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(vault->upsert(entryTitled(u"Kept"_s, vault->now()))));
        disk.setRoom(FillingDisk::unlimited);
        vault->lock();
        QVERIFY(vault->entries().isEmpty());
        // An unlock right away waits for that save rather than open the file it replaces.
        QVERIFY(awaitTask(vault->unlock(master)));
        QCOMPARE(vault->entries().size(), 1);
        QVERIFY(payloadOf(dir.file(u"vault.tesk"_s), master).contains(R"("title":"Kept")"));
    }

    void failedChangeOfMasterPasswordChangesNothing_data() {
        // Room for so many files of the vault's size.
        QTest::addColumn<double>("files");
        // A disk without second names for a file copies the new file to the backup.
        QTest::addColumn<bool>("links");
        QTest::newRow("disk full before the new file") << 0.0 << true;
        QTest::newRow("disk full at the new backup") << 1.5 << false;
    }

    // The dialog reports the failure; the old password must then still open the vault, the
    // backup and the controller, and later saves stay under it.
    void failedChangeOfMasterPasswordChangesNothing() {
        QFETCH(double, files);
        QFETCH(bool, links);
        TempVaultDir dir;
        FillingDisk disk;
        auto vault = controllerOn(dir.path(), disk, links);
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        awaitTask(vault->upsert(entryTitled(u"Before"_s, vault->now())));
        disk.setRoom(qint64(files * double(contents(dir.file(u"vault.tesk"_s))->size())));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(vault->changeMasterPassword(newMaster)));
        QVERIFY(opensWith(dir.file(u"vault.tesk"_s), master));
        QVERIFY(opensWith(dir.file(u"vault.tesk.bak"_s), master));
        QVERIFY(awaitTask(vault->verifyMasterPassword(master)));
        QVERIFY(!awaitTask(vault->verifyMasterPassword(newMaster)));

        disk.setRoom(FillingDisk::unlimited);
        awaitTask(vault->upsert(entryTitled(u"After"_s, vault->now())));
        QVERIFY(opensWith(dir.file(u"vault.tesk"_s), master));
        QVERIFY(payloadOf(dir.file(u"vault.tesk"_s), master).contains(R"("title":"After")"));
    }

    // An edit that was waiting behind the failed change is stored under the old password.
    void saveQueuedBehindAFailedChangeStaysUnderTheOldPassword() {
        TempVaultDir dir;
        FillingDisk disk;
        VaultController *controller = nullptr;
        std::optional<QCoro::Task<>> edit;
        bool armed = false;
        VaultStore store([path = dir.path()] { return path; });
        store.setWriteCall(disk.call());
        // The edit starts while the change is writing.
        store.setFaultHook([&](VaultStore::WriteStep step) {
            if (step == VaultStore::WriteStep::directoryReady && std::exchange(armed, false))
                edit.emplace(controller->upsert(entryTitled(u"Meanwhile"_s, controller->now())));
        });
        VaultController vault(VaultControllerOptions{.store = store, .kdfFactory = fastKdf});
        controller = &vault;
        awaitTask(vault.init());
        awaitTask(vault.create(master));

        disk.setRoom(0);
        armed = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(vault.changeMasterPassword(newMaster)));
        QVERIFY(edit);
        disk.setRoom(FillingDisk::unlimited);
        awaitTask(std::move(*edit));
        // Queued behind the save that stands in for the abandoned one.
        awaitTask(vault.setCheckUpdates(false));
        QVERIFY(payloadOf(dir.file(u"vault.tesk"_s), master).contains(R"("title":"Meanwhile")"));
        QVERIFY(opensWith(dir.file(u"vault.tesk.bak"_s), master));
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "test_save_faults.moc"
