#include "await_task.h"
#include "cli_process.h"
#include "terminal_run.h"

#include <QTest>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

const QString master = u"Kebun-Teh-Pagi-27-Hujan"_s;

void makeVault(const QString &directory) {
    auto vault = windowController(directory);
    awaitTask(vault->init());
    awaitTask(vault->create(master));
    awaitTask(vault->upsert(Entry::create(
        {.title = u"Toko"_s, .username = u"budi"_s, .password = u"Toko-Pass-1"_s}, vault->now())));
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
        TerminalRun run(dir.path(), {u"ls"_s});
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
        TerminalRun run(dir.path(), {u"ls"_s});
        QVERIFY(run.waitFor("Master password: "));
        QVERIFY(!run.echoIsOn());
        run.type("\x03");
        QCOMPARE(run.finish(), 130);
        QVERIFY(run.echoIsOn());
    }

    // Ctrl+D at the prompt cancels: no password is tried, so it is no wrong password.
    void endOfInputAtThePromptCancels() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {u"ls"_s});
        QVERIFY(run.waitFor("Master password: "));
        run.type("\x04");
        QCOMPARE(run.finish(), 1);
        QVERIFY(run.seen().contains("cancelled; nothing was changed"));
        QVERIFY(!run.seen().contains("wrong master password"));
        QVERIFY(run.echoIsOn());
    }

    // Ctrl+\ ends the program as Ctrl+C does, with the echo back on.
    void quitBringsTheEchoBack() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {u"ls"_s});
        QVERIFY(run.waitFor("Master password: "));
        QVERIFY(!run.echoIsOn());
        run.type("\x1c");
        QCOMPARE(run.finish(), 128 + SIGQUIT);
        QVERIFY(run.echoIsOn());
    }

    // The progress line starts below the prompt, also when the answer ends without Enter.
    void progressLineKeepsThePrompt() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {u"ls"_s});
        QVERIFY(run.waitFor("Master password: "));
        // The first Ctrl+D hands over the line typed so far, the second ends the input.
        run.type(master.toUtf8() + "\x04\x04");
        QCOMPARE(run.finish(), 0);
        QVERIFY(run.seen().contains("Master password: \r\n\rUnlocking the vault..."));
    }

    // One unlock, then commands at a prompt; a password asked inside is not echoed; Ctrl+D ends.
    void shellAtATerminal() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {u"shell"_s});
        QVERIFY(run.waitFor("Master password: "));
        run.type(master.toUtf8() + "\n");
        QVERIFY(run.waitFor("sepal> "));
        run.type("add --title 'Kafe baru'\n");
        QVERIFY(run.waitFor("Password for the entry: "));
        run.type("Kafe-Pass-9\n");
        QVERIFY(run.waitFor("Repeat the password for the entry: "));
        run.type("Kafe-Pass-9\n");
        QVERIFY(run.waitFor("Added \"Kafe baru\""));
        run.type("ls\n");
        QVERIFY(run.waitFor("Kafe baru\r\nToko       budi\r\n"));
        run.type("\x04");
        QCOMPARE(run.finish(), 0);
        QVERIFY(!run.seen().contains("Kafe-Pass-9"));
        QVERIFY(!run.seen().contains(master.toUtf8()));
    }

    void exportRefusesTheTerminal() {
        TempVaultDir dir;
        makeVault(dir.path());
        TerminalRun run(dir.path(), {u"export"_s, u"-"_s, u"--yes"_s});
        QCOMPARE(run.finish(), 2);
        QVERIFY(run.seen().contains("would show every password on the terminal"));
        QVERIFY(!run.seen().contains("Master password"));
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
        TerminalRun run(dir.path(), {u"rm"_s, u"Toko"_s});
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
        TerminalRun run(dir.path(), {u"init"_s});
        QVERIFY(run.waitFor("New master password: "));
        run.type(master.toUtf8() + "\n");
        QVERIFY(run.waitFor("Repeat the new master password: "));
        run.type(master.toUtf8() + "x\n");
        QCOMPARE(run.finish(), 1);
        QVERIFY(run.seen().contains("the two entries differ"));
        QVERIFY(!QFile::exists(dir.file(u"vault.tesk"_s)));
    }
};

QTEST_GUILESS_MAIN(TestTerminal)
#include "test_terminal.moc"
