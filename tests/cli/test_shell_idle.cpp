/*
 * Runs the shell loop inside the test process and checks that it ends, with its key forgotten,
 * once input stays away for the limit. A test first builds an unlocked session on a fresh vault,
 * then swaps descriptors 0 to 2, types its input and calls the loop, which blocks until the shell
 * is over. The real descriptors come back before the checks, so that test reports reach the usual
 * output. What the shell printed is then read from temporary files.
 */
#include "await_task.h"
#include "vault_fixture.h"

#include "cli/session.h"
#include "cli/shell_loop.h"
#include "core/otpauth.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QTest>

#include <thread>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace sepal;
using namespace sepal::cli;
using namespace sepal::test;
using namespace std::chrono_literals;

namespace {

const QString master = QStringLiteral("Kebun-Teh-Pagi-27-Hujan");

// This process's standard input from a pipe or a terminal that the test writes and never closes,
// and its standard output and error into files, while the shell runs in it.
class Redirected {
public:
    enum class Input { pipe, terminal };

    explicit Redirected(Input input = Input::pipe) {
        int ends[2];
        // openpty() gives the controlling side first and the terminal side second. Passing the two
        // swapped makes ends[0] the side to read and ends[1] the side to write, as pipe() does.
        const bool opened = input == Input::pipe
                                ? ::pipe(ends) == 0
                                : ::openpty(&ends[1], &ends[0], nullptr, nullptr, nullptr) == 0;
        if (!opened || !_out.open() || !_err.open())
            qFatal("cannot redirect the shell's input and output");
        // Kept open until destruction: closing it earlier would give the shell an end of input,
        // and it could end for that reason instead of the limit.
        _writeEnd = ends[1];
        // The copies must be taken before dup2(), which closes whatever the target descriptor
        // held.
        for (int fd : {0, 1, 2})
            _saved[fd] = ::dup(fd);
        ::dup2(ends[0], 0);
        ::close(ends[0]);
        ::dup2(_out.handle(), 1);
        ::dup2(_err.handle(), 2);
    }
    ~Redirected() {
        restore();
        ::close(_writeEnd);
    }
    Redirected(const Redirected &) = delete;
    Redirected &operator=(const Redirected &) = delete;

    // Input typed before the shell runs waits in the kernel's buffer, so it must be short enough
    // to fit there; nothing reads it yet.
    void type(const QByteArray &bytes) const {
        (void)!::write(_writeEnd, bytes.constData(), std::size_t(bytes.size()));
    }
    // Gives the test its own output back before it reports.
    void restore() {
        for (int fd : {0, 1, 2}) {
            // A second call, such as the destructor's after a test's own, finds -1 and leaves the
            // descriptors alone.
            if (_saved[fd] < 0)
                continue;
            ::dup2(_saved[fd], fd);
            ::close(_saved[fd]);
            _saved[fd] = -1;
        }
    }
    QByteArray out() { return contents(_out); }
    QByteArray err() { return contents(_err); }

private:
    static QByteArray contents(QTemporaryFile &file) {
        // The file shares its offset with the descriptor duplicated from it, so read only after
        // restore(). Rewinding lets a test read the same text several times.
        file.seek(0);
        return file.readAll();
    }

    QTemporaryFile _out;
    QTemporaryFile _err;
    int _writeEnd = -1;
    int _saved[3] = {-1, -1, -1};
};

// A session on a vault of its own, as `shell --password-stdin` holds it after the unlock.
struct OpenShell {
    VaultFixture fixture;
    Session session;

    // The inner block destroys the controller before the session is filled, so the shell does not
    // start beside a window that still holds the vault.
    OpenShell() {
        {
            const std::unique_ptr<VaultController> window = fixture.makeController();
            awaitTask(window->init());
            awaitTask(window->create(master));
            const QString title = QStringLiteral("Kantor");
            awaitTask(window->addAll({Entry::create(
                {.title = title,
                 .totp = *otpauth::normalize(QStringLiteral("JBSWY3DPEHPK3PXP"), title)},
                systemNow())}));
        }
        const VaultEnvelope envelope = VaultEnvelope::fromJsonBytes(fixture.vaultBytes());
        // The key comes from the parameters stored in the vault just written; others would give a
        // key that does not open it.
        session.key = VaultCrypto::deriveKeySync(master.toUtf8(), envelope.kdf);
        session.kdf = envelope.kdf;
        session.secretsFromStdin = true;
    }
};

} // namespace

class TestShellIdle : public QObject {
    Q_OBJECT

private slots:
    void endsAfterTheLimit_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("passwordsPrinted");
        QTest::newRow("no input at all") << QByteArray() << 0 << 0;
        // The one printed line comes from generate; frobnicate then sets status 2, which the limit
        // must not replace with 0.
        QTest::newRow("the last command's status stays")
            << QByteArray("generate\nfrobnicate\n") << 2 << 1;
        // Ctrl+D on a half-typed line hands over its bytes without a line end.
        QTest::newRow("a line without its end") << QByteArray("generate") << 0 << 0;
        QTest::newRow("a command waiting for its secret")
            << QByteArray("add --title Kantor --username budi\n") << 1 << 0;
    }
    void endsAfterTheLimit() {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(int, passwordsPrinted);
        OpenShell shell;
        const QByteArray vaultBefore = shell.fixture.vaultBytes();
        Redirected io;
        io.type(input);
        QElapsedTimer clock;
        clock.start();
        const int status = runShellCommands(shell.session, shell.fixture.directory(),
                                            {300ms, QStringLiteral("a short while")});
        const qint64 elapsed = clock.elapsed();
        io.restore();
        QCOMPARE(status, exitCode);
        // Only the lower bound is checked, so a slow machine cannot fail the test.
        QVERIFY2(elapsed >= 300, QByteArray::number(elapsed).constData());
        QVERIFY(io.err().contains(
            "No input for a short while: the shell ends and forgets the vault.\n"));
        // Each password ends with one line feed, so counting them counts passwords. A message on
        // standard output would upset the count.
        QCOMPARE(io.out().count('\n'), passwordsPrinted);
        QVERIFY(shell.session.key.empty());
        // Nothing was saved, and the lock the add held is free again.
        QCOMPARE(shell.fixture.vaultBytes(), vaultBefore);
        const std::unique_ptr<VaultController> window = shell.fixture.makeController();
        awaitTask(window->init());
        QVERIFY(!window->openElsewhere());
    }

    // Each command gives the shell the whole limit again: three commands 400 ms apart outlive a
    // limit of one second.
    void inputRestartsTheLimit() {
        OpenShell shell;
        Redirected io;
        // Typing needs its own thread because runShellCommands() blocks this one.
        std::thread typist([&io] {
            for (int i = 0; i < 3; ++i) {
                std::this_thread::sleep_for(400ms);
                io.type("generate\n");
            }
        });
        QElapsedTimer clock;
        clock.start();
        const int status = runShellCommands(shell.session, shell.fixture.directory(),
                                            {1000ms, QStringLiteral("a second")});
        const qint64 elapsed = clock.elapsed();
        // The thread uses io by reference and writes to the pipe, so it must finish before
        // restore() closes the reading end.
        typist.join();
        io.restore();
        QCOMPARE(status, 0);
        QCOMPARE(io.out().count('\n'), 3);
        // The last command comes after at least 3 x 400 = 1200 ms, and the full 1000 ms follow. A
        // limit counted from the start would end near 1000 ms, with only two passwords printed.
        QVERIFY2(elapsed >= 1200 + 1000, QByteArray::number(elapsed).constData());
        QVERIFY(shell.session.key.empty());
    }

    // The limit counts from the last input, also while a command runs: a code watched until
    // Ctrl+C ends with the shell.
    void runningCommandEndsWithTheLimit() {
        OpenShell shell;
        Redirected io;
        io.type("totp Kantor --watch\n");
        const int status = runShellCommands(shell.session, shell.fixture.directory(),
                                            {1500ms, QStringLiteral("a moment")});
        io.restore();
        // The limit cuts off a command here, so the status is 1; when it strikes between commands,
        // the last status stays.
        QCOMPARE(status, 1);
        QVERIFY(io.out().count('\n') >= 1);
        QVERIFY(io.err().contains("No input for a moment: the shell ends"));
        QVERIFY(shell.session.key.empty());
    }

    // A hidden prompt that the limit ends gives the terminal its echo back.
    void hiddenPromptEndsWithEcho() {
        OpenShell shell;
        // Makes add ask at the terminal, the case in which echo is switched off.
        shell.session.secretsFromStdin = false;
        Redirected io(Redirected::Input::terminal);
        io.type("add --title Kantor\n");
        const int status = runShellCommands(shell.session, shell.fixture.directory(),
                                            {300ms, QStringLiteral("a short while")});
        // Read while descriptor 0 is still the test terminal. Starting from zeros, a failed
        // tcgetattr() leaves ECHO unset and the check below fails.
        termios after{};
        ::tcgetattr(0, &after);
        io.restore();
        QCOMPARE(status, 1);
        QVERIFY(io.err().contains("Password for the entry: "));
        QVERIFY(io.err().contains("No input for a short while"));
        QVERIFY(after.c_lflag & ECHO);
        QVERIFY(shell.session.key.empty());
    }

    void exitForgetsTheKeyAtOnce() {
        OpenShell shell;
        Redirected io;
        io.type("exit\n");
        const int status = runShellCommands(shell.session, shell.fixture.directory(),
                                            {1000ms, QStringLiteral("a second")});
        io.restore();
        QCOMPARE(status, 0);
        // Without this message, the end came from the command and not from the limit.
        QVERIFY(!io.err().contains("No input"));
        QVERIFY(shell.session.key.empty());
    }
};

QTEST_GUILESS_MAIN(TestShellIdle)
#include "test_shell_idle.moc"
