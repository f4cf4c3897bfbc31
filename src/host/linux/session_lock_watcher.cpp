/*
 * Turns several D-Bus signals into the single lockRequested. Sleep and screen saver signals are
 * subscribed to at once, since they need no session; the login session is looked up by a chain of
 * asynchronous calls that ends in watchSession. If the chain finds no session, the sleep and
 * screen saver signals still work. One lock of the screen can reach this object by several ways,
 * so receivers must expect lockRequested more than once.
 */
#include "session_lock_watcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <unistd.h>

namespace sepal {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString userInterface = QStringLiteral("org.freedesktop.login1.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Each desktop's screen saver announces its lock screen under its own name.
const char *const screenSavers[][2] = {
    {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
    {"/org/cinnamon/ScreenSaver", "org.cinnamon.ScreenSaver"},
    {"/org/mate/ScreenSaver", "org.mate.ScreenSaver"},
    {"/org/xfce/ScreenSaver", "org.xfce.ScreenSaver"},
};

// An error reply, an empty one or a value of another type all give an empty path, which callers
// take as "not found".
QString objectPathIn(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

// The object path of a user's "Display" property, a (session id, session path) pair; logind
// gives "/" when the user has no graphical session.
QString displaySessionIn(const QDBusMessage &reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QVariant display = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // Qt leaves a structure it has no registered type for as a raw argument, to be read field by
    // field below.
    if (!display.canConvert<QDBusArgument>()) {
        return {};
    }
    const auto argument = display.value<QDBusArgument>();
    // Checked before reading, since the extraction below expects exactly a string followed by an
    // object path.
    if (argument.currentSignature() != QLatin1String("(so)")) {
        return {};
    }
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    return path.path() == QLatin1String("/") ? QString() : path.path();
}

} // namespace

SessionLockWatcher::SessionLockWatcher(QDBusConnection systemBus, QDBusConnection sessionBus,
                                       QObject *parent)
    : QObject(parent), _systemBus(std::move(systemBus)), _sessionBus(std::move(sessionBus)) {
    // The empty service name matches the signal from whichever connection sends it; path,
    // interface and member pick it out.
    _systemBus.connect(QString(), managerPath, managerInterface, QStringLiteral("PrepareForSleep"),
                       this, SLOT(_onPrepareForSleep(bool)));
    // All five are subscribed to without asking which desktop runs; a saver that is absent simply
    // never sends its signal.
    for (const auto &[path, interface] : screenSavers) {
        _sessionBus.connect(QString(), QLatin1String(path), QLatin1String(interface),
                            QStringLiteral("ActiveChanged"), this,
                            SLOT(_onScreenSaverActiveChanged(bool)));
    }
    // Replies come through the event loop, so watchedSession() is still empty when the constructor
    // returns.
    _findSession();
}

void SessionLockWatcher::watchSession(const QString &sessionPath) {
    // Disconnecting must name the same path, interface and slot as the earlier connect, so it runs
    // while _sessionPath still holds the old session. Without it, a move from session A to session
    // B would leave a lock of A still raising lockRequested.
    if (!_sessionPath.isEmpty()) {
        _systemBus.disconnect(QString(), _sessionPath, sessionInterface, QStringLiteral("Lock"),
                              this, SLOT(_onSessionLock()));
        _systemBus.disconnect(QString(), _sessionPath, propertiesInterface,
                              QStringLiteral("PropertiesChanged"), this,
                              SLOT(_onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    _sessionPath = sessionPath;
    _systemBus.connect(QString(), sessionPath, sessionInterface, QStringLiteral("Lock"), this,
                       SLOT(_onSessionLock()));
    _systemBus.connect(QString(), sessionPath, propertiesInterface,
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(_onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void SessionLockWatcher::_findSession() {
    // Programs that the desktop starts in a scope of their own belong to no session; for them
    // the user's graphical session is the one whose lock screen hides this window.
    _callLogind(managerPath, managerInterface, QStringLiteral("GetSessionByPID"), {uint(getpid())},
                [this](const QDBusMessage &reply) {
                    const QString session = objectPathIn(reply);
                    // logind answers with an error when the process belongs to no session, which
                    // arrives here as an empty path and starts the second search.
                    if (session.isEmpty()) {
                        _findDisplaySession();
                    } else {
                        watchSession(session);
                    }
                });
}

// Takes two calls, one after the other: the user id gives the path of the user's logind object,
// and that object's Display property gives the session. A failure at either step ends the search
// without trying again.
void SessionLockWatcher::_findDisplaySession() {
    _callLogind(managerPath, managerInterface, QStringLiteral("GetUser"), {uint(getuid())},
                [this](const QDBusMessage &reply) {
                    const QString user = objectPathIn(reply);
                    if (user.isEmpty()) {
                        return;
                    }
                    _callLogind(user, propertiesInterface, QStringLiteral("Get"),
                                {userInterface, QStringLiteral("Display")},
                                [this](const QDBusMessage &displayReply) {
                                    const QString session = displaySessionIn(displayReply);
                                    if (!session.isEmpty()) {
                                        watchSession(session);
                                    }
                                });
                });
}

// Sends one method call to logind and hands the reply, be it a result or an error, to onReply
// later from the event loop. Callers chain lookups by making the next call inside onReply, and
// must check the reply themselves.
void SessionLockWatcher::_callLogind(const QString &path, const QString &interface,
                                     const QString &method, const QVariantList &arguments,
                                     std::function<void(const QDBusMessage &)> onReply) {
    QDBusMessage call = QDBusMessage::createMethodCall(login1, path, interface, method);
    call.setArguments(arguments);
    // Parented to this watcher, so a reply that comes after its end reaches nobody.
    auto *pending = new QDBusPendingCallWatcher(_systemBus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [onReply = std::move(onReply)](QDBusPendingCallWatcher *finished) {
                // Deleted later rather than at once, because this runs inside the object's own
                // signal and its reply is read on the next line.
                finished->deleteLater();
                onReply(finished->reply());
            });
}

void SessionLockWatcher::_onSessionLock() {
    emit lockRequested();
}

// logind sends one signal for property changes of any interface on the session object, so others
// are filtered out by name. The map holds just the properties that changed; those listed as
// invalidated come without a value and are ignored.
void SessionLockWatcher::_onSessionPropertiesChanged(const QString &interface,
                                                     const QVariantMap &changed,
                                                     const QStringList &) {
    if (interface != sessionInterface) {
        return;
    }
    const auto active = changed.constFind(QStringLiteral("Active"));
    const auto locked = changed.constFind(QStringLiteral("LockedHint"));
    // A property missing from the map must not be read as false: a change of LockedHint alone
    // would otherwise pass for a deactivation. {Active: false} and {LockedHint: true} each ask for
    // a lock, while {Active: true} or {LockedHint: false}, sent on return or unlock, do not.
    const bool deactivated = active != changed.cend() && !active->toBool();
    const bool lockedNow = locked != changed.cend() && locked->toBool();
    if (deactivated || lockedNow) {
        emit lockRequested();
    }
}

void SessionLockWatcher::_onPrepareForSleep(bool start) {
    // logind sends true before the computer sleeps and false after it wakes; only the first needs
    // a lock.
    if (start) {
        emit lockRequested();
    }
}

void SessionLockWatcher::_onScreenSaverActiveChanged(bool active) {
    // False tells that the saver has ended, which calls for nothing here.
    if (active) {
        emit lockRequested();
    }
}

} // namespace sepal
