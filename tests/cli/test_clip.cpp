/*
 * Runs the clip command against a real X server and looks at the clipboard from outside with
 * xclip. The display and the vault are set up once and shared by the tests, which run one after
 * another. ClipRun feeds the password through a pipe, while the last test uses a pseudo terminal
 * to see the prompt, the countdown and Ctrl+C. Each test first waits for the program's own message
 * and only then reads the clipboard.
 */
#include "await_task.h"
#include "cli_process.h"
#include "terminal_run.h"
#include "xvfb_display.h"

#include <QProcess>
#include <QTest>

using namespace sepal;
using namespace sepal::test;
using namespace Qt::StringLiterals;

namespace {

const QString master = u"Kebun-Teh-Pagi-27-Hujan"_s;
const QString tokoPassword = u"Toko-Pass-1"_s;

// An X server of this test's own, with xclip to look at its clipboard.
class VirtualDisplay {
public:
    VirtualDisplay() : _name(_server.name().toLatin1()) {}
    const QByteArray &name() const { return _name; }

    // xclip on the clipboard selection: its output, or nothing when the clipboard is empty.
    QByteArray xclip(const QStringList &arguments, const QByteArray &input = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(_name));
        process.setProcessEnvironment(environment);
        process.start(u"xclip"_s, QStringList{u"-selection"_s, u"clipboard"_s} + arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(5000);
        // xclip fails when nobody offers the selection, so a cleared clipboard comes back as empty
        // bytes.
        return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
    }
    QByteArray clipboardText() const { return xclip({u"-o"_s}); }

private:
    // Declared before _name, whose initialiser asks the server for its name.
    XvfbDisplay _server;
    QByteArray _name;
};

// The controller ends with this function, so the vault is no longer held open here when the
// program reads it.
void makeVault(const QString &directory) {
    auto vault = windowController(directory);
    awaitTask(vault->init());
    awaitTask(vault->create(master));
    awaitTask(vault->upsert(Entry::create(
        {.title = u"Toko"_s, .username = u"budi"_s, .password = tokoPassword}, vault->now())));
}

// sepal-cli clip, running while the test looks at the clipboard.
class ClipRun {
public:
    // Returns without waiting for the program to end. Closing the channel after the one password
    // line tells it that no more input comes.
    ClipRun(const QString &directory, const VirtualDisplay &display, const QStringList &options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(display.name()));
        environment.remove(u"WAYLAND_DISPLAY"_s);
        _process.setProcessEnvironment(environment);
        _process.start(QStringLiteral(SEPAL_CLI), QStringList{u"--data-dir"_s, directory, u"clip"_s,
                                                              u"Toko"_s, u"--password-stdin"_s} +
                                                      options);
        _process.write((master + u'\n').toUtf8());
        _process.closeWriteChannel();
    }
    // The text may arrive in pieces, so output is gathered until it is whole. The 60 s apply to
    // each wait for more, not to the sum.
    bool waitForOutput(const QByteArray &text) {
        while (!_out.contains(text) && _process.waitForReadyRead(60000))
            _out += _process.readAllStandardOutput();
        return _out.contains(text);
    }
    // Takes in what was printed after waitForOutput() returned, so out() is complete for the
    // checks that follow.
    int finish() {
        _process.waitForFinished(20000);
        _out += _process.readAllStandardOutput();
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }
    const QByteArray &out() const { return _out; }

private:
    QProcess _process;
    QByteArray _out;
};

} // namespace

class TestClip : public QObject {
    Q_OBJECT

    VirtualDisplay _display;
    TempVaultDir _dir;

private slots:
    void initTestCase() {
        QVERIFY2(!_display.name().isEmpty(), "Xvfb did not start");
        makeVault(_dir.path());
    }

    // The password reaches the clipboard with the marker that keeps it out of clipboard
    // histories, and is gone again after the time asked for.
    void copiesMarkedAndClears() {
        // Long enough for the checks below on a loaded machine.
        ClipRun clip(_dir.path(), _display, {u"--seconds"_s, u"4"_s});
        // The 4 seconds are already running here, and the three clipboard checks below have to fit
        // into them.
        QVERIFY(clip.waitForOutput("clears in 4 s"));
        QVERIFY(
            _display.xclip({u"-t"_s, u"TARGETS"_s, u"-o"_s}).contains("x-kde-passwordManagerHint"));
        QVERIFY(_display.xclip({u"-t"_s, u"x-kde-passwordManagerHint"_s, u"-o"_s}) == "secret");
        // QVERIFY in place of QCOMPARE, which would print the password on a mismatch.
        QVERIFY(_display.clipboardText() == tokoPassword.toUtf8());
        QCOMPARE(clip.finish(), 0);
        QVERIFY2(clip.out().contains("Cleared the clipboard."), clip.out().constData());
        QVERIFY(_display.clipboardText().isEmpty());
    }

    // What the user copies meanwhile stays on the clipboard.
    void leavesTheUsersCopyAlone() {
        ClipRun clip(_dir.path(), _display, {u"--seconds"_s, u"4"_s, u"--field"_s, u"username"_s});
        QVERIFY(clip.waitForOutput("clears in 4 s"));
        QCOMPARE(_display.clipboardText(), QByteArray("budi"));
        // This makes xclip the owner of the selection; it stays in the background to serve the
        // text, so the text can still be read after the call.
        _display.xclip({u"-i"_s}, "my own text");
        QCOMPARE(clip.finish(), 0);
        QVERIFY2(clip.out().contains("holds something else now"), clip.out().constData());
        QCOMPARE(_display.clipboardText(), QByteArray("my own text"));
    }

    // On a terminal the time left counts down; Ctrl+C clears at once.
    void countdownAndInterrupt() {
        TerminalRun run(_dir.path(), {u"clip"_s, u"Toko"_s}, _display.name());
        QVERIFY(run.waitFor("Master password: "));
        // Sent only once the prompt has been shown, as a person would type it.
        run.type(master.toUtf8() + "\n");
        // No --seconds is given, so this is the default of 30; seeing 29 as well proves that the
        // line counts down.
        QVERIFY(run.waitFor("The clipboard clears in 30 s"));
        QVERIFY(run.waitFor("The clipboard clears in 29 s"));
        QVERIFY(_display.clipboardText() == tokoPassword.toUtf8());
        // A program killed by Ctrl+C would make finish() return 128 + 2 = 130. The 0 expected
        // below means that it handles the signal and ends by itself.
        run.type("\x03");
        QCOMPARE(run.finish(), 0);
        QVERIFY(run.seen().contains("Cleared the clipboard."));
        QVERIFY(_display.clipboardText().isEmpty());
    }
};

// No GUI application is needed: the clipboard is touched only by child processes.
QTEST_GUILESS_MAIN(TestClip)
#include "test_clip.moc"
