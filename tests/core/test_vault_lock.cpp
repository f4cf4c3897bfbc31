#include "core/vault_controller.h"
#include "support/temp_vault_dir.h"
#include "vault_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <system_error>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

const QString master = u"correct horse battery"_s;
const QString writerMode = u"--writer"_s;
const QString holderMode = u"--holder"_s;

std::unique_ptr<VaultController> controllerOn(VaultStore store) {
    return std::make_unique<VaultController>(
        VaultControllerOptions{.store = std::move(store), .kdfFactory = fastKdf});
}

std::unique_ptr<VaultController> controllerOn(const QString &directory) {
    return controllerOn(VaultStore([directory] { return directory; }));
}

Entry entryTitled(const QString &title, const VaultController &vault) {
    return Entry::create({.title = title}, vault.now());
}

// How a test spoils the data folder before sepal starts on it.
using Spoil = std::function<void(const QString &lockFile, const QString &foreign, VaultStore &)>;

// A disk that refuses to open the lock file, with the system's reason.
Spoil refuseLockOpen(int code) {
    return [code](const QString &, const QString &, VaultStore &store) {
        store.setOpenCall([code](const QString &path, int flags, unsigned mode) {
            if (path.endsWith(u"vault.lock"_s)) {
                errno = code;
                return -1;
            }
            return files::systemOpen(path, flags, mode);
        });
    };
}

// The lock file's name taken by something else.
Spoil replaceLockFile(std::function<bool(const QString &lockFile, const QString &foreign)> make) {
    return [make](const QString &lockFile, const QString &foreign, VaultStore &) {
        QFile::remove(lockFile);
        QVERIFY(make(lockFile, foreign));
    };
}

const QByteArray foreignContent = "a file of another program\n";

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The second copy of the program: opens the vault and adds one entry, unless the vault is taken.
int runWriter(const QString &directory, const QString &title) {
    auto vault = controllerOn(directory);
    awaitTask(vault->init());
    try {
        if (!awaitTask(vault->unlock(master)))
            return 2;
    } catch (const VaultInUseError &) {
        say(vault->openElsewhere() ? "in use" : "in use, not shown");
        return 3;
    }
    awaitTask(vault->upsert(Entry::create({.title = title}, vault->now())));
    say("saved");
    return 0;
}

// A copy that holds the vault until it is killed.
int runHolder(const QString &directory) {
    auto vault = controllerOn(directory);
    awaitTask(vault->init());
    say(vault->openElsewhere() ? "not holding" : "holding");
    return QCoreApplication::exec();
}

struct Child {
    int exitCode;
    QByteArray output;
};

Child runChild(const QStringList &arguments) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(20000);
    return {process.exitCode(), process.readAllStandardOutput().trimmed()};
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList titlesIn(const QString &directory) {
    auto vault = controllerOn(directory);
    awaitTask(vault->init());
    QStringList titles;
    if (!awaitTask(vault->unlock(master)))
        return titles;
    for (const Entry &entry : vault->entries())
        titles.append(entry.title);
    return titles;
}

int modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

class TestVaultLock : public QObject {
    Q_OBJECT

private slots:
    // Two processes on one data folder: the second is told and writes nothing; once the first
    // has gone it saves, and both edits are in the file.
    void secondWriterIsTurnedAwayAndNothingIsLost() {
        TempVaultDir dir;
        auto first = controllerOn(dir.path());
        awaitTask(first->init());
        awaitTask(first->create(master));
        awaitTask(first->upsert(Entry::create({.title = u"From the first"_s}, first->now())));
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));

        const Child turnedAway = runChild({writerMode, dir.path(), u"From the second"_s});
        QCOMPARE(turnedAway.output, QByteArray("in use"));
        QCOMPARE(turnedAway.exitCode, 3);
        QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk.tmp"_s)));

        first.reset();
        const Child after = runChild({writerMode, dir.path(), u"From the second"_s});
        QCOMPARE(after.output, QByteArray("saved"));
        QCOMPARE(after.exitCode, 0);
        QCOMPARE(titlesIn(dir.path()), QStringList({u"From the first"_s, u"From the second"_s}));
    }

    // A killed holder leaves no lock behind; while it lived, setup was refused too.
    void lockDiesWithItsProcess() {
        TempVaultDir dir;
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {holderMode, dir.path()});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));

        auto vault = controllerOn(dir.path());
        awaitTask(vault->init());
        QCOMPARE(vault->status(), VaultStatus::needsSetup);
        QVERIFY(vault->openElsewhere());
        QVERIFY_THROWS_EXCEPTION(VaultInUseError, awaitTask(vault->create(master)));
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk"_s)));

        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        awaitTask(vault->create(master));
        QVERIFY(!vault->openElsewhere());
        QCOMPARE(vault->status(), VaultStatus::unlocked);
    }

    // A lock that cannot be made at all (as opposed to held elsewhere) still lets the vault be
    // read; every change is refused, nothing is written, and a foreign file behind the lock
    // file's name is left as it was.
    void vaultOpensReadOnlyWhenTheLockCannotBeMade_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<int>("reason");
        QTest::newRow("lock file is a folder")
            << replaceLockFile(
                   [](const QString &lock, const QString &) { return QDir().mkdir(lock); })
            << EISDIR;
#ifndef Q_OS_WIN
        // On Windows QFile::link makes a shortcut, which is a plain file; the lock there never
        // changes the file it opens, so a second name of another file does no harm.
        QTest::newRow("lock file is a link")
            << replaceLockFile([](const QString &lock, const QString &foreign) {
                   return QFile::link(foreign, lock);
               })
            << ELOOP;
        QTest::newRow("lock file is a second name of another file")
            << replaceLockFile([](const QString &lock, const QString &foreign) {
                   return ::link(QFile::encodeName(foreign).constData(),
                                 QFile::encodeName(lock).constData()) == 0;
               })
            << EMLINK;
        QTest::newRow("lock file is a pipe")
            << replaceLockFile([](const QString &lock, const QString &) {
                   return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0;
               })
            << EINVAL;
#endif
        QTest::newRow("read-only disk") << refuseLockOpen(EROFS) << EROFS;
        QTest::newRow("lock file or folder not writable") << refuseLockOpen(EACCES) << EACCES;
    }
    void vaultOpensReadOnlyWhenTheLockCannotBeMade() {
        QFETCH(Spoil, spoil);
        QFETCH(int, reason);
        TempVaultDir dir;
        {
            auto creator = controllerOn(dir.path());
            awaitTask(creator->init());
            awaitTask(creator->create(master));
            awaitTask(creator->upsert(entryTitled(u"Kept"_s, *creator)));
        }
        const QString foreign = dir.file(u"foreign.txt"_s);
        QFile foreignFile(foreign);
        QVERIFY(foreignFile.open(QIODevice::WriteOnly));
        foreignFile.write(foreignContent);
        foreignFile.close();
        QVERIFY(::chmod(QFile::encodeName(foreign).constData(), 0644) == 0);
        const int foreignMode = modeOf(foreign);
        VaultStore store([path = dir.path()] { return path; });
        spoil(dir.file(u"vault.lock"_s), foreign, store);
        const QByteArray before = fileBytes(dir.file(u"vault.tesk"_s));

        auto vault = controllerOn(std::move(store));
        QSignalSpy refused(vault.get(), &VaultController::changeRefused);
        awaitTask(vault->init());
        QCOMPARE(vault->status(), VaultStatus::locked);
        QVERIFY(awaitTask(vault->unlock(master)));
        QVERIFY(!vault->openElsewhere());
        QCOMPARE(vault->readOnlyReason(), std::error_code(reason, std::generic_category()));
        QCOMPARE(vault->entries().size(), 1);
        QCOMPARE(vault->entries().first().title, u"Kept"_s);

        const Entry kept = vault->entries().first();
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError,
                                 awaitTask(vault->upsert(entryTitled(u"New"_s, *vault))));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->remove(kept.id)));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->toggleFavorite(kept.id)));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError,
                                 awaitTask(vault->addAll({entryTitled(u"Imported"_s, *vault)})));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->setCheckUpdates(false)));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->setPin(u"480172"_s)));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError,
                                 awaitTask(vault->changeMasterPassword(u"another master"_s)));
        QVERIFY_THROWS_EXCEPTION(VaultReadOnlyError, awaitTask(vault->checkBreaches()));
        QCOMPARE(refused.count(), 8);
        QCOMPARE(vault->entries().size(), 1);
        QVERIFY(!vault->entries().first().favorite);
        QVERIFY(vault->settings().checkUpdates);

        QCOMPARE(fileBytes(dir.file(u"vault.tesk"_s)), before);
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk.tmp"_s)));
        QCOMPARE(fileBytes(foreign), foreignContent);
        QCOMPARE(modeOf(foreign), foreignMode);
    }

    // FAT keeps no modes and refuses to set them; the vault is written all the same.
    void fileSystemWithoutModesWritesNormally() {
#ifdef Q_OS_WIN
        QSKIP("No permission bits on this platform");
#endif
        TempVaultDir dir;
        const QString folder = dir.file(u"sepal"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QFile lockFile(folder + u"/vault.lock"_s);
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.close();
        QVERIFY(::chmod(QFile::encodeName(lockFile.fileName()).constData(), 0644) == 0);
        VaultStore store([folder] { return folder; });
        int refusedModes = 0;
        store.setModeCall([&refusedModes](int, unsigned) {
            ++refusedModes;
            errno = EPERM;
            return -1;
        });
        auto vault = controllerOn(std::move(store));
        awaitTask(vault->init());
        awaitTask(vault->create(master));
        awaitTask(vault->upsert(entryTitled(u"On FAT"_s, *vault)));
        QCOMPARE(vault->readOnlyReason(), std::nullopt);
        QVERIFY(refusedModes >= 2);
        vault.reset();
        QCOMPARE(titlesIn(folder), QStringList{u"On FAT"_s});
    }

    // Users delete "*.lock" files when told the vault is open elsewhere. A copy started then takes
    // a new lock and saves; the first copy's next save would drop that edit and is refused.
    void deletedLockFileLosesNoEdit() {
#ifdef Q_OS_WIN
        QSKIP("Windows deletes no file held open: heldLockFileCannotBeDeleted");
#endif
        TempVaultDir dir;
        auto first = controllerOn(dir.path());
        awaitTask(first->init());
        awaitTask(first->create(master));
        awaitTask(first->upsert(entryTitled(u"From the first"_s, *first)));
        QVERIFY(QFile::remove(dir.file(u"vault.lock"_s)));

        const Child second = runChild({writerMode, dir.path(), u"From the second"_s});
        QCOMPARE(second.output, QByteArray("saved"));
        QVERIFY_THROWS_EXCEPTION(VaultChangedError,
                                 awaitTask(first->upsert(entryTitled(u"Again"_s, *first))));
        // The lock is its own again now; the refusal holds all the same, also for the retry of
        // a lock, until the vault is read again.
        QVERIFY_THROWS_EXCEPTION(VaultChangedError,
                                 awaitTask(first->upsert(entryTitled(u"Once more"_s, *first))));
        first->lock();
        awaitTask(first->savesDone());
        QCOMPARE(titlesIn(dir.path()), QStringList({u"From the first"_s, u"From the second"_s}));
        QVERIFY(awaitTask(first->unlock(master)));
        awaitTask(first->upsert(entryTitled(u"After reading"_s, *first)));
        first.reset();
        QCOMPARE(titlesIn(dir.path()),
                 QStringList({u"After reading"_s, u"From the first"_s, u"From the second"_s}));
    }

    // While another copy holds the new lock, saves are refused; once it has gone without saving,
    // the lock is taken again and the save goes through, and others are turned away again.
    void deletedLockFileIsTakenAgain() {
#ifdef Q_OS_WIN
        QSKIP("Windows deletes no file held open: heldLockFileCannotBeDeleted");
#endif
        TempVaultDir dir;
        auto first = controllerOn(dir.path());
        awaitTask(first->init());
        awaitTask(first->create(master));
        QVERIFY(QFile::remove(dir.file(u"vault.lock"_s)));

        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {holderMode, dir.path()});
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("holding"));
        QVERIFY_THROWS_EXCEPTION(VaultInUseError,
                                 awaitTask(first->upsert(entryTitled(u"Refused"_s, *first))));
        holder.kill();
        QVERIFY(holder.waitForFinished(20000));

        awaitTask(first->upsert(entryTitled(u"Saved"_s, *first)));
        QCOMPARE(runChild({writerMode, dir.path(), u"x"_s}).output, QByteArray("in use"));
        first.reset();
        QCOMPARE(titlesIn(dir.path()), QStringList({u"Refused"_s, u"Saved"_s}));
    }

    // On Windows the lock file cannot be deleted at all while it is held, so no second copy can
    // take a new one.
    void heldLockFileCannotBeDeleted() {
#ifndef Q_OS_WIN
        QSKIP("POSIX deletes a file held open: deletedLockFileLosesNoEdit");
#endif
        TempVaultDir dir;
        auto first = controllerOn(dir.path());
        awaitTask(first->init());
        awaitTask(first->create(master));
        QVERIFY(!QFile::remove(dir.file(u"vault.lock"_s)));
        QCOMPARE(runChild({writerMode, dir.path(), u"x"_s}).output, QByteArray("in use"));
        first.reset();
        QVERIFY(QFile::remove(dir.file(u"vault.lock"_s)));
    }

    void lockFileAndFolderArePrivate() {
#ifdef Q_OS_WIN
        QSKIP("No permission bits on this platform");
#endif
        TempVaultDir dir;
        const QString folder = dir.file(u"sepal"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        auto vault = controllerOn(folder);
        awaitTask(vault->init());
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + u"/vault.lock"_s), 0600);
    }

    // Holders in one process share the lock: a restart inside a test, or two calls that claim
    // at once, do not shut each other out.
    void oneProcessSharesItsLock() {
        TempVaultDir dir;
        auto first = controllerOn(dir.path());
        awaitTask(first->init());
        auto second = controllerOn(dir.path());
        awaitTask(second->init());
        QVERIFY(!second->openElsewhere());
        first.reset();
        QCOMPARE(runChild({writerMode, dir.path(), u"x"_s}).output, QByteArray("in use"));
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == writerMode)
        return runWriter(arguments.at(2), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(1) == holderMode)
        return runHolder(arguments.at(2));
    TestVaultLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_vault_lock.moc"
