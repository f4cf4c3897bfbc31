/*
 * Covers two states of vault.lock that stop a change from being saved: a directory stands in its
 * place, or another open file holds the lock on a new file at that path. Each test creates a vault
 * in a temporary folder, shows the home screen, tries a change and expects an exception and one
 * toast. The bytes of vault.tesk are read before the attempt and compared after it, so a partial
 * write would show as well.
 */
#include "await_task.h"
#include "temp_vault_dir.h"
#include "ui/ui_vault.h"

#include "ui/controls/toast.h"
#include "ui/screens/home_screen.h"
#include "ui/shell/app_shell.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <sys/file.h>

#include <memory>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
const QString readOnly = QStringLiteral(
    "Vault hanya bisa dibaca: vault.lock di folder datanya bukan file biasa; pindahkan file itu.");

// The lambda keeps its own copy of the path, so it stays valid after the caller's string is gone.
std::unique_ptr<VaultController> controllerOn(const QString &directory) {
    VaultControllerOptions options;
    options.store = VaultStore([directory] { return directory; });
    options.kdfFactory = TestVault::quickKdf;
    options.clearClipboard = {};
    return std::make_unique<VaultController>(std::move(options));
}

// A file that can't be opened reads as empty bytes, the same as an empty file.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A toast on its way out is still a child of the screen, so it is left out here to count just the
// current messages.
QStringList toastsOn(const QWidget *screen) {
    QStringList messages;
    for (const Toast *toast : screen->findChildren<Toast *>())
        if (!toast->isClosing())
            messages << toast->message();
    return messages;
}

} // namespace

class TestReadOnlyVault : public QObject {
    Q_OBJECT
private slots:
    // A vault whose lock cannot be taken opens to be read: the home screen says why in one
    // place, and a change is refused with the same sentence.
    void homeScreenSaysOnceWhyNothingIsSaved() {
        TempVaultDir dir;
        {
            // The creator is destroyed at the end of this block, before the lock file is replaced
            // and a second controller opens the same folder.
            auto creator = controllerOn(dir.path());
            awaitTask(creator->init());
            awaitTask(creator->create(master));
            awaitTask(
                creator->upsert(Entry::create({.title = QStringLiteral("Toko")}, creator->now())));
        }
        QVERIFY(QFile::remove(dir.file(QStringLiteral("vault.lock"))));
        // The file has to be removed first, because mkdir fails while the name is taken. A
        // directory can't be opened for writing as a file can.
        QVERIFY(QDir().mkdir(dir.file(QStringLiteral("vault.lock"))));
        const QByteArray before = fileBytes(dir.file(QStringLiteral("vault.tesk")));

        auto vault = controllerOn(dir.path());
        awaitTask(vault->init());
        QVERIFY(awaitTask(vault->unlock(master)));
        AppShell shell(*vault);
        shell.resize(1120, 720);
        shell.show();
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        QVERIFY(home);
        QStringList shown;
        // Collects matching labels instead of stopping at the first, so a sentence shown twice
        // fails the comparison below.
        for (const QLabel *label : home->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith(QStringLiteral("Vault hanya")))
                shown << label->text();
        QCOMPARE(shown, QStringList{readOnly});
        QVERIFY(toastsOn(home).isEmpty());

        const QString id = vault->entries().first().id;
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->toggleFavorite(id)));
        QCOMPARE(toastsOn(home), QStringList{readOnly});
        // The entry in memory must be unchanged too, or the list would show a star that was never
        // stored.
        QVERIFY(!vault->entries().first().favorite);
        QCOMPARE(fileBytes(dir.file(QStringLiteral("vault.tesk"))), before);
    }

    // The lock file was deleted and another copy took a new one: the save is refused, and the
    // toast says what to do rather than that the next save will store the change.
    void saveRefusedForAnotherWindowSaysWhatToDo() {
        TempVaultDir dir;
        auto vault = controllerOn(dir.path());
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        AppShell shell(*vault);
        shell.resize(1120, 720);
        shell.show();
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        QVERIFY(home);
        const QString lockPath = dir.file(QStringLiteral("vault.lock"));
        // Removing the name doesn't touch a descriptor already open on the old file. The file made
        // next under the same name is a different one, so its lock is free to take.
        QVERIFY(QFile::remove(lockPath));
        QFile other(lockPath);
        QVERIFY(other.open(QIODevice::ReadWrite));
        // LOCK_NB makes a taken lock fail at once instead of hanging the test. The lock lasts
        // while "other" stays open, which is until the test ends.
        QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
        const QByteArray before = fileBytes(dir.file(QStringLiteral("vault.tesk")));

        QVERIFY_THROWS_EXCEPTION(
            VaultInUseError, awaitTask(vault->upsert(
                                 Entry::create({.title = QStringLiteral("Bank")}, vault->now()))));
        QCOMPARE(toastsOn(home), QStringList{QStringLiteral("sepal sudah terbuka di jendela lain. "
                                                            "Tutup jendela itu, lalu coba lagi.")});
        QCOMPARE(fileBytes(dir.file(QStringLiteral("vault.tesk"))), before);
    }
};

QTEST_MAIN(TestReadOnlyVault)
#include "test_read_only_vault.moc"
