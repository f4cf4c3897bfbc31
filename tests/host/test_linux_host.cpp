/*
 * Exercises LinuxHost and SessionLockWatcher against Qt's clipboard and against D-Bus peers that
 * live inside the test process. Before each test, init builds two peer links and a host on top of
 * them, and cleanup takes them down with the host first. Clipboard tests send a method through the
 * SystemBridge channel and then look at the clipboard; lock tests send signals from the peer's end
 * and count the locks that come out. Signals travel through the event loop, so results are polled,
 * with a short extra wait where one lock too many would be a failure. One test starts real bus
 * daemons, because services have names only there.
 */
#include "await_task.h"
#include "core/clipboard_guard.h"
#include "core/messenger.h"
#include "core/system_bridge.h"
#include "linux/linux_host.h"
#include "linux/session_lock_watcher.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <unistd.h>

using sepal::ChannelSide;
using sepal::ClipboardGuard;
using sepal::LinuxHost;
using sepal::MethodChannel;
using sepal::MethodReply;
using sepal::SessionLockWatcher;
using sepal::SystemBridge;
using sepal::test::awaitTask;

namespace {

// A private D-Bus link: what the peer sends arrives on `bus` as it would from a bus daemon.
class PeerBus {
public:
    // The server's end arrives through newConnection, so that handler is connected before the peer
    // dials in. Qt files connections under their names: `name` must differ from that of every
    // other link still open in the process.
    explicit PeerBus(const QString &name) {
        QObject::connect(&_server, &QDBusServer::newConnection,
                         [this](const QDBusConnection &connection) { _bus = connection; });
        _peer = QDBusConnection::connectToPeer(_server.address(), name);
        // Runs the event loop until the handler has replaced the unconnected handle in _bus;
        // before that, bus() would hand out a dead connection.
        QTRY_VERIFY(_bus.isConnected());
    }
    // Qt keeps a named connection open until it is disconnected by name. Without this, the names
    // "system" and "session" would still be taken when init makes the links for the next test.
    ~PeerBus() { QDBusConnection::disconnectFromPeer(_peer.name()); }

    const QDBusConnection &bus() const { return _bus; }

    // A true result from send means queued, not received, so callers poll for the effect. The
    // message carries no service name, as a peer link has none: receivers can go by path,
    // interface and member only.
    void signal(const QString &path, const QString &interface, const QString &name,
                const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        QVERIFY(_peer.send(message));
    }

    // Serves the objects under `path` on the peer's end.
    void serve(const QString &path, QDBusVirtualObject *service) {
        // SubPath makes the one object answer for everything below `path` too: registered at
        // /org/freedesktop/login1, it also gets calls to /org/freedesktop/login1/user/_1000. The
        // service stays the caller's.
        QVERIFY(_peer.registerVirtualObject(path, service, QDBusConnection::SubPath));
    }

private:
    // Declared first, so it is built before the constructor asks for its address and goes away
    // after both connection handles.
    QDBusServer _server;
    // QDBusConnection has no default constructor. A handle under a name that nobody opened reports
    // isConnected() as false, which is what the constructor's wait relies on.
    QDBusConnection _bus{QStringLiteral("unconnected")};
    QDBusConnection _peer{QStringLiteral("unconnected")};
};

const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// Property changes are announced on this interface; the interface whose properties changed is only
// named in the first argument.
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A stand-in for logind's lookups: this process's session, the user and the user's graphical
// session. An empty path makes the lookup fail as logind does.
class FakeLogind : public QDBusVirtualObject {
public:
    // Empty by default, which makes GetSessionByPID answer with the error.
    QString sessionOfThisProcess;
    // D-Bus allows no empty object path, so "/" says that the user has no graphical session.
    QString displaySession = QStringLiteral("/");
    // Counts every message, answered with a value or an error, so a test can tell when a chain of
    // lookups has come to its end.
    int calls = 0;

    QString introspect(const QString &) const override { return {}; }

    // The reply starts out as the error and is replaced only when the method and its arguments
    // match, so a lookup for another process, user or property fails. The object sends its replies
    // itself; returning true tells Qt that the message was handled.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        ++calls;
        const QString method = message.member();
        const QVariantList arguments = message.arguments();
        QDBusMessage reply = message.createErrorReply(
            QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("none"));
        if (method == QLatin1String("GetSessionByPID") &&
            arguments.value(0) == QVariant(uint(getpid())) && !sessionOfThisProcess.isEmpty()) {
            reply = message.createReply(QVariant::fromValue(QDBusObjectPath(sessionOfThisProcess)));
        } else if (method == QLatin1String("GetUser") &&
                   arguments.value(0) == QVariant(uint(getuid()))) {
            reply = message.createReply(QVariant::fromValue(QDBusObjectPath(userPath())));
        } else if (method == QLatin1String("Get") && message.path() == userPath() &&
                   arguments == QVariantList{QStringLiteral("org.freedesktop.login1.User"),
                                             QStringLiteral("Display")}) {
            // Display is one structure of session id and object path, and Get wraps any property
            // in a variant. Without beginStructure and endStructure the two would be separate
            // values. The id stays "c2" for every displaySession; the tests vary only the path.
            QDBusArgument display;
            display.beginStructure();
            display << QStringLiteral("c2") << QDBusObjectPath(displaySession);
            display.endStructure();
            reply = message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(display))));
        }
        return connection.send(reply);
    }

    // For user id 1000 this gives /org/freedesktop/login1/user/_1000. It lies below the path where
    // the tests register the object, so property calls to it arrive here as well.
    static QString userPath() {
        return QStringLiteral("/org/freedesktop/login1/user/_%1").arg(getuid());
    }
};

// A bus daemon of the test's own, where services are reached by their names as on the
// system and session buses.
class PrivateBus {
public:
    // The daemon prints its address as a line on standard output, which is read here. --nofork
    // keeps it a direct child, so that terminate() reaches it, and --session lets a test client
    // own names such as org.freedesktop.login1. If the daemon is absent or silent for 10 seconds,
    // _address stays empty and connections made later are not connected.
    explicit PrivateBus(const QString &name) : _name(name) {
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (_daemon.waitForStarted() &&
            QTest::qWaitFor([this] { return _daemon.canReadLine(); }, 10000)) {
            _address = QString::fromLatin1(_daemon.readLine().trimmed());
        }
    }
    // Clients are closed by name first, since Qt would otherwise hold them open; then the daemon
    // is stopped and waited for, as a QProcess should not be destroyed while its child runs.
    ~PrivateBus() {
        for (const QString &name : _connections) {
            QDBusConnection::disconnectFromBus(name);
        }
        _daemon.terminate();
        _daemon.waitForFinished();
    }

    // A new client of this bus.
    QDBusConnection connect(const QString &client) {
        // The bus name goes in front because the same client may join both buses: "system sepal"
        // and "session sepal" are two connections, where plain "sepal" would clash.
        _connections << _name + QLatin1Char(' ') + client;
        return QDBusConnection::connectToBus(_address, _connections.last());
    }

private:
    QString _name;
    QProcess _daemon;
    QString _address;
    QStringList _connections;
};

// The host is reached by the channel's name, so no pointer to it is needed. Waiting for the answer
// here lets the test's next line look at the effect. Without an argument an invalid QVariant is
// sent.
MethodReply call(const QString &method, const QVariant &argument = {}) {
    return awaitTask(MethodChannel(SystemBridge::channelName, ChannelSide::application)
                         .invokeMethod(method, argument));
}

QClipboard *clipboard() {
    return QGuiApplication::clipboard();
}

} // namespace

class TestLinuxHost : public QObject {
    Q_OBJECT
private slots:
    // The links come before the host, which takes their connections. The text "before" replaces
    // whatever an earlier test left and serves as the mark that refused calls must leave
    // untouched.
    void init() {
        _systemBus = std::make_unique<PeerBus>(QStringLiteral("system"));
        _sessionBus = std::make_unique<PeerBus>(QStringLiteral("session"));
        _host = std::make_unique<LinuxHost>(clipboard(), _systemBus->bus(), _sessionBus->bus());
        _locks = 0;
        SystemBridge::listenForLock([this] { ++_locks; });
        clipboard()->setText(QStringLiteral("before"));
    }

    // The host goes first, while the connections it was given are still open. Tests that already
    // reset it are fine, since resetting an empty pointer does nothing.
    void cleanup() {
        _host.reset();
        _sessionBus.reset();
        _systemBus.reset();
    }

    void copySecretMarksTheSecretForClipboardManagers() {
        const MethodReply reply = call(QStringLiteral("copySecret"), QStringLiteral("hunter2"));
        QCOMPARE(reply.kind(), MethodReply::Kind::success);
        // The reply is the number that clearSecret later takes to name this copy, so its type and
        // sign are part of the contract.
        QCOMPARE(reply.value().typeId(), QMetaType::LongLong);
        QVERIFY(reply.value().toLongLong() > 0);
        QVERIFY(clipboard()->text() == QStringLiteral("hunter2"));
        // Klipper and other clipboard managers that know this format leave the entry out of their
        // history when its data is "secret".
        QCOMPARE(clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
                 QByteArray("secret"));
    }

    // QVariant could turn both the number and the bytes into a string, so these rows pin down that
    // the type itself must be text, not merely convertible to it.
    void copySecretWantsText_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("none") << QVariant();
        QTest::newRow("number") << QVariant(5);
        QTest::newRow("bytes") << QVariant(QByteArray("hunter2"));
    }

    void copySecretWantsText() {
        QFETCH(QVariant, argument);
        const MethodReply reply = call(QStringLiteral("copySecret"), argument);
        QCOMPARE(reply.kind(), MethodReply::Kind::error);
        QCOMPARE(reply.errorCode(), QStringLiteral("bad_args"));
        QCOMPARE(reply.errorMessage(), QStringLiteral("Expected a string"));
        QCOMPARE(clipboard()->text(), QStringLiteral("before"));
    }

    // A number is good only for the newest copy. Clearing with the first one reports success but
    // leaves "two" in place; the second one empties the clipboard.
    void clearSecretEmptiesOnlyAnUnchangedClipboard() {
        const QVariant first = call(QStringLiteral("copySecret"), QStringLiteral("one")).value();
        const QVariant second = call(QStringLiteral("copySecret"), QStringLiteral("two")).value();
        QVERIFY(first != second);

        QCOMPARE(call(QStringLiteral("clearSecret"), first).kind(), MethodReply::Kind::success);
        QVERIFY(clipboard()->text() == QStringLiteral("two"));
        QCOMPARE(call(QStringLiteral("clearSecret"), second).kind(), MethodReply::Kind::success);
        QVERIFY(clipboard()->text().isEmpty());
    }

    // The number is still the newest here, yet the clipboard has changed hands, so matching
    // numbers alone must not be enough to clear.
    void clearSecretLeavesTheUsersLaterCopy() {
        const QVariant number = call(QStringLiteral("copySecret"), QStringLiteral("one")).value();
        clipboard()->setText(QStringLiteral("mine"));
        call(QStringLiteral("clearSecret"), number);
        QCOMPARE(clipboard()->text(), QStringLiteral("mine"));
    }

    // A clipboard manager that offers its copy again once the owner lets go must find an empty
    // text there, not the secret.
    void clearSecretPutsAnEmptyTextInPlaceBeforeLettingGo() {
        const QVariant number = call(QStringLiteral("copySecret"), QStringLiteral("one")).value();
        QStringList seen;
        // Connected after copySecret, so only the changes made by clearing are recorded. Exactly
        // two are expected, in this order; clearing in one step would give "nothing" alone.
        const auto connection = connect(clipboard(), &QClipboard::dataChanged, this, [&seen] {
            const QMimeData *data = clipboard()->mimeData();
            // Asked before text(), because missing data cannot be queried and data without formats
            // would also give an empty text, hiding the difference between the two states.
            if (!data || data->formats().isEmpty())
                seen << QStringLiteral("nothing");
            else
                seen << (data->text().isEmpty() ? QStringLiteral("empty text")
                                                : QStringLiteral("some text"));
        });
        call(QStringLiteral("clearSecret"), number);
        // The handler writes to the local `seen`, so it must be gone before the function returns,
        // which a failing QCOMPARE does at once.
        disconnect(connection);
        QCOMPARE(seen, (QStringList{QStringLiteral("empty text"), QStringLiteral("nothing")}));
    }

    void aSecretStillOnTheClipboardGoesWithTheHost_data() {
        QTest::addColumn<bool>("userCopiesAfter");
        QTest::newRow("still ours") << false;
        QTest::newRow("the user's later copy") << true;
    }

    void aSecretStillOnTheClipboardGoesWithTheHost() {
        QFETCH(bool, userCopiesAfter);
        call(QStringLiteral("copySecret"), QStringLiteral("hunter2"));
        if (userCopiesAfter)
            clipboard()->setText(QStringLiteral("mine"));
        // Destroys the host early to see what its shutdown leaves: an empty clipboard if the
        // secret was still there, the user's "mine" otherwise. A null QString compares equal to an
        // empty one.
        _host.reset();
        QVERIFY(clipboard()->text() == (userCopiesAfter ? QStringLiteral("mine") : QString()));
    }

    // copySecret answers with a 64-bit number; here it comes back as an int and must still match.
    // The cast keeps the value as long as the number fits in 32 bits.
    void clearSecretAcceptsBothIntegerWidths() {
        const qint64 number =
            call(QStringLiteral("copySecret"), QStringLiteral("one")).value().toLongLong();
        call(QStringLiteral("clearSecret"), int(number));
        QVERIFY(clipboard()->text().isEmpty());
    }

    // The text "1" could be read as a number but must not be.
    void clearSecretWithAnOddArgumentChangesNothing_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("negative") << QVariant(-1);
        QTest::newRow("text") << QVariant(QStringLiteral("1"));
        QTest::newRow("none") << QVariant();
    }

    // Unlike copySecret, which answers bad_args, an unusable number is a success without a value,
    // and the secret stays where it is.
    void clearSecretWithAnOddArgumentChangesNothing() {
        QFETCH(QVariant, argument);
        call(QStringLiteral("copySecret"), QStringLiteral("one"));
        const MethodReply reply = call(QStringLiteral("clearSecret"), argument);
        QCOMPARE(reply.kind(), MethodReply::Kind::success);
        QVERIFY(!reply.value().isValid());
        QVERIFY(clipboard()->text() == QStringLiteral("one"));
    }

    void otherMethodsAreNotImplemented_data() {
        QTest::addColumn<QString>("method");
        for (const char *method : {"touchWrap", "touchUnwrap", "biometryStatus", "lock", "copy"}) {
            QTest::newRow(method) << QString::fromLatin1(method);
        }
    }

    // An unknown method gets a reply kind of its own, distinct from an error, so a caller can tell
    // "not offered here" from "failed".
    void otherMethodsAreNotImplemented() {
        QFETCH(QString, method);
        QCOMPARE(call(method).kind(), MethodReply::Kind::notImplemented);
    }

    // The whole path: the guard copies through the channel to the host and, after its delay,
    // clears the same way. The delay is a static setting that cleanup does not put back. Five
    // seconds leave room for a slow machine.
    void theClipboardGuardClearsThroughTheHost() {
        ClipboardGuard::setClearDelay(std::chrono::milliseconds(100));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QVERIFY(clipboard()->text() == QStringLiteral("hunter2"));
        QTRY_VERIFY_WITH_TIMEOUT(clipboard()->text().isEmpty(), 5000);
    }

    // Each row gives one signal with two argument lists: `harmless` (going to sleep or screen
    // saver ended, false) and `locking` (it begins, true).
    void lockSignalsSendLock_data() {
        QTest::addColumn<bool>("onSystemBus");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariantList>("harmless");
        QTest::addColumn<QVariantList>("locking");
        QTest::newRow("sleep") << true << QStringLiteral("/org/freedesktop/login1")
                               << QStringLiteral("org.freedesktop.login1.Manager")
                               << QStringLiteral("PrepareForSleep") << QVariantList{false}
                               << QVariantList{true};
        // Each desktop has its own name for the same signal: "gnome" becomes path
        // /org/gnome/ScreenSaver and interface org.gnome.ScreenSaver.
        for (const char *desktop : {"freedesktop", "gnome", "cinnamon", "mate", "xfce"}) {
            const QString name = QString::fromLatin1(desktop);
            QTest::addRow("%s screen saver", desktop)
                << false << QStringLiteral("/org/%1/ScreenSaver").arg(name)
                << QStringLiteral("org.%1.ScreenSaver").arg(name) << QStringLiteral("ActiveChanged")
                << QVariantList{false} << QVariantList{true};
        }
    }

    void lockSignalsSendLock() {
        QFETCH(bool, onSystemBus);
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(QVariantList, harmless);
        QFETCH(QVariantList, locking);
        PeerBus &bus = onSystemBus ? *_systemBus : *_sessionBus;
        bus.signal(path, interface, member, harmless);
        bus.signal(path, interface, member, locking);
        // Signals arrive in order: once the locking one is in, the harmless one was seen.
        QTRY_COMPARE(_locks, 1);
        // QTRY_COMPARE stops as soon as it sees 1, so a second lock still on its way would go
        // unnoticed without this wait.
        QTest::qWait(50);
        QCOMPARE(_locks, 1);
    }

    // The session of the process wins even when a display session is known too; the display
    // session is the fallback, and "/" there means that nothing is watched.
    void theProgramsSessionIsFound_data() {
        QTest::addColumn<QString>("sessionOfThisProcess");
        QTest::addColumn<QString>("displaySession");
        QTest::addColumn<QString>("watched");
        const QString own = QStringLiteral("/org/freedesktop/login1/session/_31");
        const QString display = QStringLiteral("/org/freedesktop/login1/session/c2");
        QTest::newRow("by process") << own << display << own;
        QTest::newRow("started outside any session") << QString() << display << display;
        QTest::newRow("no graphical session") << QString() << QStringLiteral("/") << QString();
    }

    void theProgramsSessionIsFound() {
        QFETCH(QString, sessionOfThisProcess);
        QFETCH(QString, displaySession);
        QFETCH(QString, watched);
        // Named apart from the links made by init, which are still open during this test.
        PeerBus system(QStringLiteral("logind system"));
        PeerBus session(QStringLiteral("logind session"));
        FakeLogind logind;
        logind.sessionOfThisProcess = sessionOfThisProcess;
        logind.displaySession = displaySession;
        // Served before the watcher exists, because it starts its lookups by itself and must find
        // the answers in place.
        system.serve(QStringLiteral("/org/freedesktop/login1"), &logind);

        SessionLockWatcher watcher(system.bus(), session.bus());
        QSignalSpy lockRequests(&watcher, &SessionLockWatcher::lockRequested);
        if (watched.isEmpty()) {
            // The full chain is GetSessionByPID (error), GetUser (the user's path) and Get for
            // Display ("/"). Only after the third call does an empty watchedSession mean "none
            // found" rather than "not looked yet"; the wait lets the last reply arrive.
            QTRY_COMPARE(logind.calls, 3);
            QTest::qWait(50);
            QCOMPARE(watcher.watchedSession(), QString());
            return;
        }
        QTRY_COMPARE(watcher.watchedSession(), watched);
        // Knowing the path is not enough: a Lock sent on it must also come out as a request.
        system.signal(watched, sessionInterface, QStringLiteral("Lock"));
        QTRY_COMPARE(lockRequests.size(), 1);
    }

    // Leaving the session (Active false) and a raised LockedHint lock; their opposites, other
    // properties, other sessions and other interfaces do not.
    void sessionChanges_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<bool>("locks");
        const QString own = QStringLiteral("/org/freedesktop/login1/session/_31");
        const QString other = QStringLiteral("/org/freedesktop/login1/session/_47");
        const auto property = [](const char *name, bool value) {
            return QVariantMap{{QString::fromLatin1(name), value}};
        };
        QTest::newRow("switched away")
            << own << sessionInterface << property("Active", false) << true;
        QTest::newRow("switched back")
            << own << sessionInterface << property("Active", true) << false;
        QTest::newRow("locked hint")
            << own << sessionInterface << property("LockedHint", true) << true;
        QTest::newRow("unlocked hint")
            << own << sessionInterface << property("LockedHint", false) << false;
        QTest::newRow("idle") << own << sessionInterface << property("IdleHint", true) << false;
        QTest::newRow("another session switched away")
            << other << sessionInterface << property("Active", false) << false;
        // The right path with a property that would lock, but reported for another interface. This
        // column travels as the first argument of PropertiesChanged, not as the signal's own
        // interface.
        QTest::newRow("another interface") << own << QStringLiteral("org.freedesktop.login1.Seat")
                                           << property("Active", false) << false;
    }

    void sessionChanges() {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QVariantMap, changed);
        QFETCH(bool, locks);
        PeerBus system(QStringLiteral("changes system"));
        PeerBus session(QStringLiteral("changes session"));
        SessionLockWatcher watcher(system.bus(), session.bus());
        QSignalSpy lockRequests(&watcher, &SessionLockWatcher::lockRequested);
        const QString own = QStringLiteral("/org/freedesktop/login1/session/_31");
        // Set directly, since nothing on this link answers lookups. The path must equal `own` in
        // the data function.
        watcher.watchSession(own);

        system.signal(path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                      {interface, changed, QStringList()});
        // A lock that surely counts, sent after: when it is in, the change before it was seen.
        system.signal(own, sessionInterface, QStringLiteral("Lock"));
        // The closing Lock always adds one, so a change that locks gives 2 and one that does not
        // gives 1.
        QTRY_COMPARE(lockRequests.size(), locks ? 2 : 1);
        QTest::qWait(50);
        QCOMPARE(lockRequests.size(), locks ? 2 : 1);
    }

    void onlyThisSessionsLockCounts() {
        PeerBus system(QStringLiteral("watched system"));
        PeerBus session(QStringLiteral("watched session"));
        SessionLockWatcher watcher(system.bus(), session.bus());
        QSignalSpy lockRequests(&watcher, &SessionLockWatcher::lockRequested);
        watcher.watchSession(QStringLiteral("/org/freedesktop/login1/session/_31"));

        system.signal(QStringLiteral("/org/freedesktop/login1/session/_47"),
                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
        system.signal(QStringLiteral("/org/freedesktop/login1/session/_31"),
                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"));
        // There is nothing to poll for when no request is expected, so a fixed wait has to do. The
        // Lock sent afterwards shows that the link worked and that 0 was not mere silence.
        QTest::qWait(100);
        QCOMPARE(lockRequests.size(), 0);
        system.signal(QStringLiteral("/org/freedesktop/login1/session/_31"),
                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
        QTRY_COMPARE(lockRequests.size(), 1);
    }

    // On a daemon, signals come from clients behind well-known names, which a peer link cannot
    // show. Names and objects are registered before the watcher starts, so its first lookups find
    // them. sessionOfThisProcess stays empty, so the session is found through Display.
    void onBusDaemonsTheServicesAreFollowedByName() {
        PrivateBus system(QStringLiteral("system"));
        PrivateBus session(QStringLiteral("session"));
        QDBusConnection logindClient = system.connect(QStringLiteral("logind"));
        QVERIFY2(logindClient.isConnected(), "dbus-daemon is needed (package dbus-daemon)");
        QVERIFY(logindClient.registerService(QStringLiteral("org.freedesktop.login1")));
        FakeLogind logind;
        logind.displaySession = QStringLiteral("/org/freedesktop/login1/session/_5");
        QVERIFY(logindClient.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"),
                                                   &logind, QDBusConnection::SubPath));
        QDBusConnection screenSaver = session.connect(QStringLiteral("screen saver"));
        QVERIFY(screenSaver.registerService(QStringLiteral("org.xfce.ScreenSaver")));

        // The watcher gets connections of its own, so every signal really passes through the
        // daemon instead of staying within one client.
        SessionLockWatcher watcher(system.connect(QStringLiteral("sepal")),
                                   session.connect(QStringLiteral("sepal")));
        QSignalSpy lockRequests(&watcher, &SessionLockWatcher::lockRequested);
        // Signals are not kept for later listeners, so a Lock sent before the session is known
        // could be missed.
        QTRY_COMPARE(watcher.watchedSession(), logind.displaySession);

        // The count is awaited after each signal, going from 1 to 4, so a failure points at the
        // signal that did not get through.
        const auto send = [](QDBusConnection &from, const QString &path, const QString &interface,
                             const QString &name, const QVariantList &arguments) {
            QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
            message.setArguments(arguments);
            QVERIFY(from.send(message));
        };
        send(logindClient, logind.displaySession, sessionInterface, QStringLiteral("Lock"), {});
        QTRY_COMPARE(lockRequests.size(), 1);
        send(logindClient, logind.displaySession, propertiesInterface,
             QStringLiteral("PropertiesChanged"),
             {sessionInterface, QVariantMap{{QStringLiteral("Active"), false}}, QStringList()});
        QTRY_COMPARE(lockRequests.size(), 2);
        send(logindClient, QStringLiteral("/org/freedesktop/login1"),
             QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
             {true});
        QTRY_COMPARE(lockRequests.size(), 3);
        send(screenSaver, QStringLiteral("/org/xfce/ScreenSaver"),
             QStringLiteral("org.xfce.ScreenSaver"), QStringLiteral("ActiveChanged"), {true});
        QTRY_COMPARE(lockRequests.size(), 4);
    }

private:
    std::unique_ptr<PeerBus> _systemBus;
    std::unique_ptr<PeerBus> _sessionBus;
    // Declared after the links, so that it is destroyed before them even without cleanup.
    std::unique_ptr<LinuxHost> _host;
    int _locks = 0;
};

// The clipboard belongs to QGuiApplication, so a main without a GUI would not do here.
QTEST_MAIN(TestLinuxHost)
#include "test_linux_host.moc"
