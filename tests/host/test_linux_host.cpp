#include "await_task.h"
#include "core/clipboard_guard.h"
#include "core/messenger.h"
#include "core/system_bridge.h"
#include "linux/linux_host.h"
#include "linux/session_lock_watcher.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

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
    explicit PeerBus(const QString &name) {
        QObject::connect(&_server, &QDBusServer::newConnection,
                         [this](const QDBusConnection &connection) { _bus = connection; });
        _peer = QDBusConnection::connectToPeer(_server.address(), name);
        QTRY_VERIFY(_bus.isConnected());
    }
    ~PeerBus() { QDBusConnection::disconnectFromPeer(_peer.name()); }

    const QDBusConnection &bus() const { return _bus; }

    void signal(const QString &path, const QString &interface, const QString &name,
                const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        QVERIFY(_peer.send(message));
    }

private:
    QDBusServer _server;
    QDBusConnection _bus{QStringLiteral("unconnected")};
    QDBusConnection _peer{QStringLiteral("unconnected")};
};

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
    void init() {
        _systemBus = std::make_unique<PeerBus>(QStringLiteral("system"));
        _sessionBus = std::make_unique<PeerBus>(QStringLiteral("session"));
        _host = std::make_unique<LinuxHost>(clipboard(), _systemBus->bus(), _sessionBus->bus());
        _locks = 0;
        SystemBridge::listenForLock([this] { ++_locks; });
        clipboard()->setText(QStringLiteral("before"));
    }

    void cleanup() {
        _host.reset();
        _sessionBus.reset();
        _systemBus.reset();
    }

    void copySecretMarksTheSecretForClipboardManagers() {
        const MethodReply reply = call(QStringLiteral("copySecret"), QStringLiteral("hunter2"));
        QCOMPARE(reply.kind(), MethodReply::Kind::success);
        QCOMPARE(reply.value().typeId(), QMetaType::LongLong);
        QVERIFY(reply.value().toLongLong() > 0);
        QVERIFY(clipboard()->text() == QStringLiteral("hunter2"));
        QCOMPARE(clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
                 QByteArray("secret"));
    }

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

    void clearSecretEmptiesOnlyAnUnchangedClipboard() {
        const QVariant first = call(QStringLiteral("copySecret"), QStringLiteral("one")).value();
        const QVariant second = call(QStringLiteral("copySecret"), QStringLiteral("two")).value();
        QVERIFY(first != second);

        QCOMPARE(call(QStringLiteral("clearSecret"), first).kind(), MethodReply::Kind::success);
        QVERIFY(clipboard()->text() == QStringLiteral("two"));
        QCOMPARE(call(QStringLiteral("clearSecret"), second).kind(), MethodReply::Kind::success);
        QVERIFY(clipboard()->text().isEmpty());
    }

    void clearSecretLeavesTheUsersLaterCopy() {
        const QVariant number = call(QStringLiteral("copySecret"), QStringLiteral("one")).value();
        clipboard()->setText(QStringLiteral("mine"));
        call(QStringLiteral("clearSecret"), number);
        QCOMPARE(clipboard()->text(), QStringLiteral("mine"));
    }

    void clearSecretAcceptsBothIntegerWidths() {
        const qint64 number =
            call(QStringLiteral("copySecret"), QStringLiteral("one")).value().toLongLong();
        call(QStringLiteral("clearSecret"), int(number));
        QVERIFY(clipboard()->text().isEmpty());
    }

    void clearSecretWithAnOddArgumentChangesNothing_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("negative") << QVariant(-1);
        QTest::newRow("text") << QVariant(QStringLiteral("1"));
        QTest::newRow("none") << QVariant();
    }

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

    void otherMethodsAreNotImplemented() {
        QFETCH(QString, method);
        QCOMPARE(call(method).kind(), MethodReply::Kind::notImplemented);
    }

    void theClipboardGuardClearsThroughTheHost() {
        ClipboardGuard::setClearDelay(std::chrono::milliseconds(100));
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QVERIFY(clipboard()->text() == QStringLiteral("hunter2"));
        QTRY_VERIFY_WITH_TIMEOUT(clipboard()->text().isEmpty(), 5000);
    }

    void sleepAndScreenSaverSendLock() {
        _systemBus->signal(QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), {false});
        _sessionBus->signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), {false});
        _sessionBus->signal(QStringLiteral("/org/gnome/ScreenSaver"),
                            QStringLiteral("org.gnome.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), {false});
        QTest::qWait(100);
        QCOMPARE(_locks, 0);

        _systemBus->signal(QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"),
                           QStringLiteral("PrepareForSleep"), {true});
        QTRY_COMPARE(_locks, 1);
        _sessionBus->signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), {true});
        QTRY_COMPARE(_locks, 2);
        _sessionBus->signal(QStringLiteral("/org/gnome/ScreenSaver"),
                            QStringLiteral("org.gnome.ScreenSaver"),
                            QStringLiteral("ActiveChanged"), {true});
        QTRY_COMPARE(_locks, 3);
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
        QTest::qWait(100);
        QCOMPARE(lockRequests.size(), 0);
        system.signal(QStringLiteral("/org/freedesktop/login1/session/_31"),
                      QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
        QTRY_COMPARE(lockRequests.size(), 1);
    }

private:
    std::unique_ptr<PeerBus> _systemBus;
    std::unique_ptr<PeerBus> _sessionBus;
    std::unique_ptr<LinuxHost> _host;
    int _locks = 0;
};

QTEST_MAIN(TestLinuxHost)
#include "test_linux_host.moc"
