#include "await_task.h"
#include "cli_process.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

using namespace sepal;
using namespace sepal::test;

namespace {

const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");

// sepal-cli on a pseudo terminal of its own, as a person at a terminal runs it: standard
// input, output and error are all the terminal.
class TerminalRun {
public:
    TerminalRun(const QString &dataDir, const QStringList &arguments) {
        QList<QByteArray> words = {QByteArray(SEPAL_CLI), "--data-dir", dataDir.toLocal8Bit()};
        for (const QString &argument : arguments)
            words.append(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        _pid = ::forkpty(&_master, nullptr, nullptr, nullptr);
        if (_pid == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        if (_pid > 0 && _status < 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_master >= 0)
            ::close(_master);
    }

    // Reads until the terminal has shown `text`; false after a few seconds without it.
    bool waitFor(const QByteArray &text) {
        QElapsedTimer timer;
        timer.start();
        while (!_seen.contains(text) && timer.elapsed() < 10000)
            if (!readSome(100))
                break;
        return _seen.contains(text);
    }

    void type(const QByteArray &keys) { (void)!::write(_master, keys.constData(), keys.size()); }

    // Everything the terminal showed, once the program has ended, and its exit status.
    int finish() {
        while (readSome(10000)) {
        }
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return _status;
    }

    const QByteArray &seen() const { return _seen; }
    bool echoIsOn() const {
        termios settings{};
        return ::tcgetattr(_master, &settings) == 0 && (settings.c_lflag & ECHO);
    }

private:
    // False at the end of the output.
    bool readSome(int timeoutMs) {
        pollfd ready{_master, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = ::read(_master, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        _seen.append(buffer, count);
        return true;
    }

    int _master = -1;
    pid_t _pid = -1;
    int _status = -1;
    QByteArray _seen;
};

void makeVault(const QString &directory) {
    auto vault = windowController(directory);
    awaitTask(vault->init());
    awaitTask(vault->create(master));
    awaitTask(vault->upsert(Entry::create(
        {.title = "Toko", .username = "budi", .password = "Toko-Pass-1"}, vault->now())));
}

} // namespace

class TestTerminal : public QObject {
    Q_OBJECT

private slots:
    // The master password is asked for without echo; the progress line shows while the key
    // is derived, and is wiped again.
    void masterPasswordIsNotEchoed() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {"ls"});
        QVERIFY(run.waitFor("Master password: "));
        run.type(master.toUtf8() + "\n");
        QCOMPARE(run.finish(), 0);
        QVERIFY(!run.seen().contains(master.toUtf8()));
        QVERIFY(run.seen().contains("Unlocking the vault..."));
        QVERIFY(run.seen().endsWith("\r\x1b[KToko  budi\r\n"));
        QVERIFY(run.echoIsOn());
    }

    // Ctrl+C at the prompt ends the program with the echo switched back on.
    void interruptBringsTheEchoBack() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {"ls"});
        QVERIFY(run.waitFor("Master password: "));
        QVERIFY(!run.echoIsOn());
        run.type("\x03");
        QCOMPARE(run.finish(), 130);
        QVERIFY(run.echoIsOn());
    }

    void deletionAsksFirst_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no") << QByteArray("n") << 1 << false;
        QTest::newRow("just Enter") << QByteArray("") << 1 << false;
        QTest::newRow("yes") << QByteArray("y") << 0 << true;
    }
    void deletionAsksFirst() {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, deleted);
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {"rm", "Toko"});
        QVERIFY(run.waitFor("Master password: "));
        run.type(master.toUtf8() + "\n");
        QVERIFY(run.waitFor("Delete \"Toko\"? [y/N] "));
        run.type(answer + "\n");
        QCOMPARE(run.finish(), exitCode);
        auto vault = windowController(dir.path());
        awaitTask(vault->init());
        QVERIFY(awaitTask(vault->unlock(master)));
        QCOMPARE(vault->entries().isEmpty(), deleted);
    }

    // A new master password is asked for twice; two different answers create nothing.
    void newMasterPasswordIsConfirmed() {
        TempVaultDir dir;
        TerminalRun run(dir.path(), {"init"});
        QVERIFY(run.waitFor("New master password: "));
        run.type(master.toUtf8() + "\n");
        QVERIFY(run.waitFor("Repeat the new master password: "));
        run.type(master.toUtf8() + "x\n");
        QCOMPARE(run.finish(), 1);
        QVERIFY(run.seen().contains("the two entries differ"));
        QVERIFY(!QFile::exists(dir.file("vault.tesk")));
    }
};

QTEST_GUILESS_MAIN(TestTerminal)
#include "test_terminal.moc"
