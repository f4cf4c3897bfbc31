/*
 * Runs the built program as a child process and judges it from outside: by exit codes, output, the
 * socket file it creates, its mapped libraries and the X11 messages it sends. Each test gets a
 * fresh directory from init, and each Program started on that directory shares it, which is how a
 * later start finds an earlier one. The appearance of the socket file tells that a first instance
 * is up, so tests wait for it before starting a second. A Program is killed when it goes out of
 * scope, so scopes decide how long an instance lives.
 */
#include "core/app_info.h"
#include "temp_vault_dir.h"
#include "xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The built program started as a user would, with a runtime and data directory of its own.
class Program {
public:
    // Only prepares the process; the caller starts it and may first change environment or
    // arguments. The system's environment is the base, with the three XDG directories moved below
    // `home`, so the user's own data and running instance stay out of reach.
    explicit Program(const QString &home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        _process.setProgram(QStringLiteral(SEPAL_PROGRAM));
    }
    // Kills outright, which leaves the program no chance to remove its socket file;
    // aCrashedRunDoesNotBlockTheNext builds on that. The wait makes sure the process is gone when
    // the scope ends.
    ~Program() {
        _process.kill();
        _process.waitForFinished();
    }

    QProcess &process() { return _process; }

private:
    QProcess _process;
};

// A client that hears the requests other clients send to the root window: window activation
// and startup notification messages.
class RootListener {
public:
    // Must exist before the program under test starts: the X server sends events only to clients
    // that have already asked for them and does not repeat old ones.
    explicit RootListener(const QString &display)
        : _connection(xcb_connect(display.toLatin1().constData(), nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
        // Messages to the root window reach only clients that selected the mask they are sent
        // with: substructure events for activation requests, property changes for startup
        // notification.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, root, XCB_CW_EVENT_MASK, &events);
        _activeWindow = atom("_NET_ACTIVE_WINDOW");
        xcb_flush(_connection);
    }
    ~RootListener() { xcb_disconnect(_connection); }

    bool connected() const { return xcb_connection_has_error(_connection) == 0; }

    // The times of the activation requests and the startup messages heard so far.
    QList<uint32_t> activationTimes;
    QList<QByteArray> startupMessages;

    // Takes what has arrived and returns without blocking, so callers repeat it while they wait.
    void read() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
            // The top bit marks events that another client sent, as these are. A client message,
            // type 33, then arrives as 161, and the mask brings it back to 33.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                take(*reinterpret_cast<xcb_client_message_event_t *>(event));
            }
            // xcb hands over each event as malloc'ed memory that the caller must free.
            std::free(event);
        }
    }

private:
    xcb_atom_t atom(const char *name) {
        // The 0 asks the server to create the atom if it is not there yet, so its value is known
        // before any other client has used the name.
        const auto cookie = xcb_intern_atom(_connection, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(_connection, cookie, nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void take(const xcb_client_message_event_t &message) {
        if (message.type == _activeWindow && message.format == 32) {
            // The second 32-bit value of an activation request is its timestamp; the first tells
            // the kind of sender.
            activationTimes << message.data.data32[1];
        } else if (message.format == 8) {
            const char *bytes = reinterpret_cast<const char *>(message.data.data8);
            // Startup messages come in pieces of 20 bytes, closed by a zero byte. A text of 39
            // characters takes two: the first has no zero and is added whole, the second has it at
            // index 19, so 19 bytes are added and the text is complete. At a multiple of 20 the
            // zero opens a further piece, which adds nothing.
            const qsizetype end = QByteArrayView(bytes, 20).indexOf('\0');
            _pending += QByteArray(bytes, end < 0 ? 20 : end);
            if (end >= 0) {
                startupMessages << _pending;
                _pending.clear();
            }
        }
    }

    xcb_connection_t *_connection;
    xcb_atom_t _activeWindow = XCB_ATOM_NONE;
    // The text collected so far, empty between messages. Pieces are joined in order of arrival,
    // which counts on one sender at a time.
    QByteArray _pending;
};

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // A new directory for every test and data row, so no socket file is carried over. The file
    // name must follow the program's own scheme of application id and user id; if they drift
    // apart, waits for the file time out and checks for its absence prove nothing.
    void init() {
        _home = std::make_unique<sepal::test::TempVaultDir>();
        _socket =
            QDir(_home->path())
                .filePath(
                    QStringLiteral("%1-%2.socket").arg(sepal::build::appId()).arg(::getuid()));
    }

    // Version output must match to the last character; for help, a piece of the text is enough.
    void informationNeedsNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("whole");
        const QString version = QStringLiteral("sepal %1\n").arg(sepal::programVersion());
        QTest::newRow("--version") << QStringLiteral("--version") << version << true;
        QTest::newRow("-v") << QStringLiteral("-v") << version << true;
        QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--version") << false;
        QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("Penggunaan: sepal") << false;
    }

    void informationNeedsNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QFETCH(bool, whole);
        Program sepal(_home->path());
        // A display that does not exist: the program fails if it tries to open a window.
        QProcessEnvironment environment = sepal.process().processEnvironment();
        // Replaces the offscreen platform set by Program, which would let a window open without
        // any display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99999"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        sepal.process().setProcessEnvironment(environment);
        sepal.process().setArguments({option});
        sepal.process().start();
        QVERIFY(sepal.process().waitForFinished(10000));
        QCOMPARE(sepal.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sepal.process().exitCode(), 0);
        const QString output = QString::fromLocal8Bit(sepal.process().readAllStandardOutput());
        if (whole) {
            QCOMPARE(output, expected);
        } else {
            QVERIFY2(output.contains(expected), qPrintable(output));
        }
        // These options must be done before the program takes its place as the running instance.
        QVERIFY(!QFile::exists(_socket));
    }

    // One sentence and the exit codes that the usage gives, never an abort.
    void startsThatCannotGoOnSaySoAndExit_data() {
        // Code 1 stands for a missing display and 2 for wrong usage; the test also picks the
        // environment by this column.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no display at all")
            << QStringList() << QString() << 1 << QStringLiteral("tidak ada layar");
        QTest::newRow("display that is gone")
            << QStringList() << QStringLiteral(":99999") << 1 << QStringLiteral("tidak ada layar");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << QString()
                                        << 2 << QStringLiteral("opsi tidak dikenal: --frobnicate");
    }
    void startsThatCannotGoOnSaySoAndExit() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        Program sepal(_home->path());
        QProcessEnvironment environment = sepal.process().processEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        // Only the display rows give up the offscreen platform, so Qt has to look for a display
        // and finds none. The unknown option keeps it, so a missing display cannot be the cause of
        // that failure.
        if (exitCode == 1) {
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            if (!display.isEmpty())
                environment.insert(QStringLiteral("DISPLAY"), display);
        }
        sepal.process().setProcessEnvironment(environment);
        sepal.process().setArguments(arguments);
        sepal.process().start();
        QVERIFY(sepal.process().waitForFinished(10000));
        QCOMPARE(sepal.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sepal.process().exitCode(), exitCode);
        const QString errors = QString::fromLocal8Bit(sepal.process().readAllStandardError());
        QVERIFY2(errors.contains(said), qPrintable(errors));
        // One line break means one sentence, with no further messages from libraries around it.
        if (exitCode == 1)
            QCOMPARE(errors.count(u'\n'), 1);
        QVERIFY(!QFile::exists(_socket));
    }

    void aSecondStartLeavesTheFirstRunning() {
        Program first(_home->path());
        first.process().start();
        // Without this wait the two starts would race, and the second could become the running
        // instance.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_socket), 20000);

        Program second(_home->path());
        second.process().start();
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // What only the breach and update checks or an open vault need stays unloaded until then:
    // each of these would cost every start milliseconds.
    void theFirstScreenLoadsNoNetworkOrCipherLibrary() {
        Program sepal(_home->path());
        QProcessEnvironment environment = sepal.process().processEnvironment();
        // The program's startup messages at info level are switched on, because one of them marks
        // the moment the first screen is there.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("sepal.startup.info=true"));
        sepal.process().setProcessEnvironment(environment);
        sepal.process().start();
        QByteArray said;
        // Each read returns only what is new, so the output is gathered: the phrase may be split
        // between two reads.
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += sepal.process().readAllStandardError(), said.contains("first screen")), 20000);
        // Lists every file mapped into the running process, so it shows libraries loaded at run
        // time as well as linked ones.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(sepal.process().processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"libQt6Network", "libsepal-net", "libcrypto.so", "libkrb5"})
            QVERIFY2(!mapped.contains(library), library);
    }

    void aCrashedRunDoesNotBlockTheNext() {
        {
            Program crashed(_home->path());
            crashed.process().start();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_socket), 20000);
        } // killed: the socket file stays behind
        // Confirms the starting point: without a leftover file the rest would pass without testing
        // anything.
        QVERIFY(QFile::exists(_socket));

        Program next(_home->path());
        next.process().start();
        QVERIFY(next.process().waitForStarted());
        // Here the timeout is the good result: a program that took the old file for a live
        // instance would exit within these two seconds. The file cannot serve as the sign of
        // readiness this time, since it was there before.
        QVERIFY(!next.process().waitForFinished(2000));

        // A third start that exits with 0 while `next` goes on shows that `next` has really taken
        // over and answers.
        Program another(_home->path());
        another.process().start();
        QVERIFY(another.process().waitForFinished(20000));
        QCOMPARE(another.process().exitCode(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
    }

    void onX11TheLaunchTimeActivatesAndTheBusyCursorEnds() {
        const sepal::test::XvfbDisplay server(QSize(1280, 1024));
        const QString display = server.name();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        RootListener listener(display);
        QVERIFY(listener.connected());
        // Returns a changed copy rather than setting it, so that the second start can add its
        // startup id first.
        const auto onX11 = [&](Program &program) {
            QProcessEnvironment environment = program.process().processEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display);
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            return environment;
        };

        Program first(_home->path());
        first.process().setProcessEnvironment(onX11(first));
        first.process().start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_socket), 20000);

        Program second(_home->path());
        QProcessEnvironment environment = onX11(second);
        // The id ends in the launch time, 4242. That number must come back in the activation
        // request, and the whole id in the message that ends the busy cursor.
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                           QStringLiteral("menu-7-host-sepal_TIME4242"));
        second.process().setProcessEnvironment(environment);
        second.process().start();
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitCode(), 0);

        // The comma expression reads new events on every poll and then tests the result.
        QTRY_VERIFY((listener.read(), !listener.startupMessages.isEmpty()));
        // Not polled for, so the request must have arrived by the time the startup message is
        // complete. The list must hold this one time only: the first start may not add a request
        // of its own.
        QCOMPARE(listener.activationTimes, QList<uint32_t>{4242});
        QCOMPARE(listener.startupMessages,
                 QList<QByteArray>{"remove: ID=\"menu-7-host-sepal_TIME4242\""});
    }

private:
    std::unique_ptr<sepal::test::TempVaultDir> _home;
    QString _socket;
};

// The windows belong to the child processes; the test itself needs only an event loop.
QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
