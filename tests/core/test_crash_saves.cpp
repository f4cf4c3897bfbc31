#include "core/vault_controller.h"
#include "support/temp_vault_dir.h"
#include "vault_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>

using namespace sepal;
using namespace sepal::test;

namespace {

// The child changes its master password back and forth between these two.
const QString passwords[] = {QStringLiteral("first master password"),
                             QStringLiteral("second master password")};
const QString saveLoopMode = QStringLiteral("--save-loop");
constexpr int kills = 60;
// Killed within this long after the child is ready; several saves fit in it.
constexpr int longestLifeMs = 60;

std::unique_ptr<VaultController> controllerOn(const QString &directory,
                                              files::WriteCall write = files::systemWrite) {
    VaultStore store([directory] { return directory; });
    store.setWriteCall(std::move(write));
    return std::make_unique<VaultController>(
        VaultControllerOptions{.store = std::move(store), .kdfFactory = fastKdf});
}

// A slow disk: small writes with pauses, so that kills often land while a file is half written.
qint64 slowWrite(int handle, const char *data, qint64 size) {
    QThread::usleep(200);
    return files::systemWrite(handle, data, qMin<qint64>(size, 256));
}

// Notes that make the file a few kilobytes long, led by the generation.
QString notesOf(int generation) {
    return QString::number(generation) + u' ' + QString(1000, u'x');
}

int generationOf(const QString &notes) {
    return notes.section(u' ', 0, 0).toInt();
}

void say(const QByteArray &line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The program being killed: saves the vault's one entry with a rising generation in its notes,
// and changes the master password every third save, announcing each finished step.
int runSaveLoop(const QString &directory) {
    auto vault = controllerOn(directory, slowWrite);
    awaitTask(vault->init());
    int current = awaitTask(vault->unlock(passwords[0])) ? 0 : 1;
    if (current == 1 && !awaitTask(vault->unlock(passwords[1])))
        return 2;
    Entry entry = vault->entries().first();
    int generation = generationOf(entry.notes);
    say("ready " + QByteArray::number(generation));
    for (;;) {
        entry.notes = notesOf(++generation);
        awaitTask(vault->upsert(entry));
        say("saved " + QByteArray::number(generation));
        if (generation % 3 == 0) {
            current = 1 - current;
            awaitTask(vault->changeMasterPassword(passwords[current]));
            say("rekeyed " + QByteArray::number(generation));
        }
    }
}

// The generation a vault file holds, if it is a whole vault that one of the passwords opens.
std::optional<int> generationIn(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(file.readAll());
        for (const QString &password : passwords) {
            const SecretKey key = VaultCrypto::deriveKeySync(password.toUtf8(), envelope.kdf);
            try {
                const QJsonArray entries =
                    QJsonDocument::fromJson(VaultCrypto::open(key, envelope.sealed).toUtf8())
                        .object()
                        .value(QStringLiteral("entries"))
                        .toArray();
                if (entries.size() != 1)
                    return std::nullopt;
                return generationOf(
                    entries.at(0).toObject().value(QStringLiteral("notes")).toString());
            } catch (const WrongPasswordException &) {
            }
        }
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// The last generation the child announced as saved.
int lastAnnounced(const QByteArray &output, int start) {
    int last = start;
    // Windows ends the lines with CR LF.
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("saved "))
            last = line.mid(6).trimmed().toInt();
    return last;
}

} // namespace

class TestCrashSaves : public QObject {
    Q_OBJECT

private slots:
    // After every kill, the vault file holds the last announced generation or the one being
    // saved, under one of the two passwords, and the backup is a whole vault as well.
    void killedDuringSavesTheVaultStaysWhole() {
        TempVaultDir dir;
        {
            auto vault = controllerOn(dir.path());
            awaitTask(vault->init());
            awaitTask(vault->create(passwords[0]));
            const Entry counter = Entry::create(
                {.title = QStringLiteral("Counter"), .notes = notesOf(0)}, vault->now());
            // Twice, so that the backup holds the entry too.
            awaitTask(vault->upsert(counter));
            awaitTask(vault->upsert(counter));
        }
        QRandomGenerator random(20261215);
        int generation = 0;
        int midSave = 0;
        int rekeys = 0;
        QElapsedTimer clock;
        clock.start();
        for (int kill = 0; kill < kills; ++kill) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {saveLoopMode, dir.path()});
            QByteArray output;
            while (!output.contains('\n') && child.waitForReadyRead(20000))
                output += child.readAllStandardOutput();
            QCOMPARE(output.left(output.indexOf('\n')).trimmed(),
                     "ready " + QByteArray::number(generation));
            QTest::qSleep(random.bounded(longestLifeMs));
            child.kill();
            QVERIFY(child.waitForFinished(20000));
            output += child.readAllStandardOutput();

            const int announced = lastAnnounced(output, generation);
            const std::optional<int> onDisk = generationIn(dir.file(QStringLiteral("vault.tesk")));
            QVERIFY2(onDisk && (*onDisk == announced || *onDisk == announced + 1),
                     qPrintable(QStringLiteral("kill %1: announced %2, vault.tesk %3")
                                    .arg(kill)
                                    .arg(announced)
                                    .arg(onDisk ? QString::number(*onDisk)
                                                : QStringLiteral("unreadable"))));
            const std::optional<int> backup =
                generationIn(dir.file(QStringLiteral("vault.tesk.bak")));
            QVERIFY2(backup && *backup <= *onDisk,
                     qPrintable(
                         QStringLiteral("kill %1: vault.tesk.bak is not a whole vault").arg(kill)));
            if (QFile::exists(dir.file(QStringLiteral("vault.tesk.tmp"))) ||
                QFile::exists(dir.file(QStringLiteral("vault.tesk.bak.tmp"))))
                ++midSave;
            rekeys += int(output.count("rekeyed"));
            generation = *onDisk;
        }
        qInfo("%d kills survived in %lld ms, %d of them during a save; %d saves and %d changes "
              "of master password finished",
              kills, clock.elapsed(), midSave, generation, rekeys);
        QVERIFY(midSave > 0);
    }
};

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == saveLoopMode)
        return runSaveLoop(arguments.at(2));
    TestCrashSaves test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_saves.moc"
