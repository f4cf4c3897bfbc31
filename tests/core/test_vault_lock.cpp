#include "core/vault_controller.h"
#include "support/temp_vault_dir.h"
#include "vault_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("correct horse battery");
const QString writerMode = QStringLiteral("--writer");
const QString holderMode = QStringLiteral("--holder");

std::unique_ptr<VaultController> controllerOn(const QString &directory) {
    return std::make_unique<VaultController>(VaultControllerOptions{
        .store = VaultStore([directory] { return directory; }), .kdfFactory = fastKdf});
}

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
        awaitTask(first->upsert(Entry::create({.title = "From the first"}, first->now())));
        const QByteArray before = fileBytes(dir.file("vault.tesk"));

        const Child turnedAway = runChild({writerMode, dir.path(), "From the second"});
        QCOMPARE(turnedAway.output, QByteArray("in use"));
        QCOMPARE(turnedAway.exitCode, 3);
        QCOMPARE(fileBytes(dir.file("vault.tesk")), before);
        QVERIFY(!QFile::exists(dir.file("vault.tesk.tmp")));

        first.reset();
        const Child after = runChild({writerMode, dir.path(), "From the second"});
        QCOMPARE(after.output, QByteArray("saved"));
        QCOMPARE(after.exitCode, 0);
        QCOMPARE(titlesIn(dir.path()), QStringList({"From the first", "From the second"}));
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
        QVERIFY(!QFile::exists(dir.file("vault.tesk")));

        holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        awaitTask(vault->create(master));
        QVERIFY(!vault->openElsewhere());
        QCOMPARE(vault->status(), VaultStatus::unlocked);
    }

    void lockFileAndFolderArePrivate() {
        TempVaultDir dir;
        const QString folder = dir.file("sepal");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        auto vault = controllerOn(folder);
        awaitTask(vault->init());
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + "/vault.lock"), 0600);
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
        QCOMPARE(runChild({writerMode, dir.path(), "x"}).output, QByteArray("in use"));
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
