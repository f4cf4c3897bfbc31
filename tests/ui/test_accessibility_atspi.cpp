// A screen reader's view over a real AT-SPI bus: the editor's "Simpan" is a push button there.
// The program shows the editor when started with `--show-editor`; a Python client on the bus
// looks for the button.
#include "ui/ui_vault.h"

#include "ui/screens/entry_editor.h"
#include "ui/shell/app_shell.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace sepal;
using namespace sepal::test;

namespace {

// Exit code by which the probe says that the bus could not start; both sides must use the same
// number.
constexpr int skipped = 77;

// The program side of the test: opens a new vault on the home screen with the entry editor over
// it, then serves the bus from its event loop.
int showEditor(int argc, char **argv) {
    QApplication app(argc, argv);
    TestVault vault;
    AppShell shell(*vault.controller);
    shell.resize(1120, 720);
    vault.init();
    QCoro::waitFor(vault.controller->create(goodPassword));
    shell.show();
    auto editor = showEntryEditor(shell.currentScreen());
    // Ends the program by itself if nobody closes it, well within the 90 seconds the test waits.
    QTimer::singleShot(std::chrono::seconds(60), &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class TestAccessibilityAtspi : public QObject {
    Q_OBJECT
private slots:
    // Starts a chain: a private D-Bus session runs the Python probe, which is handed the path of
    // this same binary and the flag to show the editor.
    void editorSaveIsAPushButtonOnTheBus() {
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        // The system's Python, which the distribution's pyatspi belongs to.
        QString python =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // Only looked up here, so that its absence skips the test; its path is not passed on.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (session.isEmpty() || python.isEmpty() || xvfb.isEmpty())
            QSKIP("dbus-run-session, python3 or Xvfb is missing: no AT-SPI bus to read");
        const QString probe = QStringLiteral(SEPAL_ATSPI_PROBE);
        // A missing tool skips the test, but a missing probe script fails it.
        QVERIFY(QFile::exists(probe));
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(session,
                  {QStringLiteral("--"), python, probe, QCoreApplication::applicationFilePath(),
                   QStringLiteral("--show-editor")});
        QVERIFY(run.waitForFinished(90'000));
        const QByteArray said = run.readAll();
        // dbus-run-session exits with the status of the command it ran, so this is the probe's own
        // code.
        if (run.exitCode() == skipped)
            QSKIP(qPrintable(QStringLiteral("the AT-SPI bus could not start: ") +
                             QString::fromUtf8(said)));
        QVERIFY2(run.exitCode() == 0, said.constData());
    }
};

int main(int argc, char **argv) {
    // Checked before any QApplication exists, since showEditor makes its own and a process may
    // have only one.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--show-editor") == 0)
            return showEditor(argc, argv);
    QApplication app(argc, argv);
    TestAccessibilityAtspi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_accessibility_atspi.moc"
