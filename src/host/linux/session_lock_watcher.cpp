#include "session_lock_watcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace sepal {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");

} // namespace

SessionLockWatcher::SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                                       QObject *parent)
    : QObject(parent), _systemBus(std::move(systemBus)), _sessionBus(std::move(sessionBus)) {
    _systemBus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(_onPrepareForSleep(bool)));
    _sessionBus.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"),
                        QStringLiteral("ActiveChanged"), this,
                        SLOT(_onScreenSaverActiveChanged(bool)));
    // GNOME and the shells built like it announce their lock screen under their own name.
    _sessionBus.connect(QString(), QStringLiteral("/org/gnome/ScreenSaver"),
                        QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"),
                        this, SLOT(_onScreenSaverActiveChanged(bool)));
    _findSession();
}

void SessionLockWatcher::watchSession(const QString &sessionPath) {
    _systemBus.connect(QString(), sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                       QStringLiteral("Lock"), this, SLOT(_onSessionLock()));
}

void SessionLockWatcher::_findSession() {
    // "auto" is the caller's own session; logind sends Lock from its real object path.
    QDBusMessage call = QDBusMessage::createMethodCall(
        login1, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    auto *pending = new QDBusPendingCallWatcher(_systemBus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isValid()) {
                    watchSession(reply.value().path());
                }
                finished->deleteLater();
            });
}

void SessionLockWatcher::_onSessionLock() {
    emit lockRequested();
}

void SessionLockWatcher::_onPrepareForSleep(bool start) {
    if (start) {
        emit lockRequested();
    }
}

void SessionLockWatcher::_onScreenSaverActiveChanged(bool active) {
    if (active) {
        emit lockRequested();
    }
}

} // namespace sepal
